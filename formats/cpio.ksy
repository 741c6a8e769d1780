meta:
  id: cpio
  title: cpio archive (newc)
  file-extension: cpio
  encoding: ASCII
  -zpeek-magic:
    at: 0
    contents: "07070"
doc: |
  A cpio archive in the SVR4 "newc" layout (070701, or 070702 with a checksum), as initramfs images use:
  entries of a 110-byte header of hexadecimal fields, the name, and the data, each padded to 4 bytes, up
  to the entry named TRAILER!!!.
seq:
  - id: entries
    type: entry
    repeat: until
    repeat-until: _.name == "TRAILER!!!" or _io.eof
types:
  entry:
    seq:
      - id: magic
        type: str
        size: 6
        valid:
          any-of: ['"070701"', '"070702"']
      - id: ino_hex
        type: str
        size: 8
      - id: mode_hex
        type: str
        size: 8
      - id: uid_hex
        type: str
        size: 8
      - id: gid_hex
        type: str
        size: 8
      - id: nlink_hex
        type: str
        size: 8
      - id: mtime_hex
        type: str
        size: 8
      - id: file_size_hex
        type: str
        size: 8
      - id: dev_major_hex
        type: str
        size: 8
      - id: dev_minor_hex
        type: str
        size: 8
      - id: rdev_major_hex
        type: str
        size: 8
      - id: rdev_minor_hex
        type: str
        size: 8
      - id: name_size_hex
        type: str
        size: 8
      - id: check_hex
        type: str
        size: 8
      - id: name
        type: strz
        size: name_size_hex.to_i(16)
      - id: name_pad
        size: (4 - (110 + name_size_hex.to_i(16)) % 4) % 4
      - id: data
        size: file_size_hex.to_i(16)
      - id: data_pad
        size: (4 - file_size_hex.to_i(16) % 4) % 4
    instances:
      mode:
        value: mode_hex.to_i(16)
      file_size:
        value: file_size_hex.to_i(16)
      mtime:
        value: mtime_hex.to_i(16)
