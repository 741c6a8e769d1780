meta:
  id: tar
  title: tar archive (ustar)
  file-extension: tar
  encoding: ASCII
  -zpeek-magic:
    at: 257
    contents: ustar
doc: |
  A tar archive in the POSIX ustar layout (GNU tar's too): a 512-byte header for each entry, its data
  rounded up to 512 bytes, and two blocks of zeros at the end. Numbers are octal text.
seq:
  - id: entries
    type: entry
    repeat: until
    repeat-until: _.is_end or _io.eof
types:
  entry:
    seq:
      - id: header
        type: header
        size: 512
      - id: data
        size: header.len_data
        if: not is_end
      - id: pad
        size: (512 - header.len_data % 512) % 512
        if: not is_end
    instances:
      is_end:
        value: header.name.length == 0
        doc: A block of zeros, where the archive ends.
  header:
    seq:
      - id: name
        type: strz
        size: 100
      - id: mode
        type: strz
        size: 8
      - id: uid
        type: strz
        size: 8
      - id: gid
        type: strz
        size: 8
      - id: size
        type: strz
        size: 12
        doc: The data's length in octal.
      - id: mtime
        type: strz
        size: 12
        doc: Seconds since 1970, in octal.
      - id: checksum
        type: strz
        size: 8
      - id: type_flag
        type: u1
        enum: type_flag
      - id: link_name
        type: strz
        size: 100
      - id: magic
        type: strz
        size: 6
        doc: '"ustar" (GNU tar writes "ustar  " across this field and the next).'
      - id: version
        size: 2
      - id: user_name
        type: strz
        size: 32
      - id: group_name
        type: strz
        size: 32
      - id: dev_major
        type: strz
        size: 8
      - id: dev_minor
        type: strz
        size: 8
      - id: prefix
        type: strz
        size: 155
        doc: Put before name with a slash, for paths longer than 100 bytes.
    instances:
      len_data:
        value: 'size.length == 0 ? 0 : size.to_i(8)'
      modified:
        value: 'mtime.length == 0 ? 0 : mtime.to_i(8)'
enums:
  type_flag:
    0x00: regular_old
    0x30: regular
    0x31: hard_link
    0x32: symbolic_link
    0x33: character_device
    0x34: block_device
    0x35: directory
    0x36: fifo
    0x37: contiguous
    0x67: global_extended_header
    0x78: extended_header
    0x4c: gnu_long_name
    0x4b: gnu_long_link
