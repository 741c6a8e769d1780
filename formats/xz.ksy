meta:
  id: xz
  title: xz stream
  file-extension: xz
  endian: le
doc: |
  An xz stream: its header (magic, stream flags with the check type, and their CRC32) and its footer
  (the index's size, the same flags, "YZ") in the last 12 bytes; the index lies just before the footer.
seq:
  - id: magic
    contents: [0xfd, "7zXZ", 0]
  - id: flags
    type: stream_flags
  - id: flags_crc32
    type: u4
    doc: CRC32 of the two flag bytes.
instances:
  flags_crc_ok:
    value: '[flags.reserved, flags.check_raw].crc32 == flags_crc32'
  footer:
    pos: _io.size - 12
    type: footer
    if: _io.size >= 24
  index_offset:
    value: _io.size - 12 - footer.backward_size
    if: _io.size >= 24
    doc: Where the index starts.
types:
  stream_flags:
    seq:
      - id: reserved
        type: u1
        valid: 0
      - id: check_raw
        type: u1
    instances:
      check:
        value: check_raw & 0x0f
        enum: check
  footer:
    seq:
      - id: crc32
        type: u4
      - id: backward_size_raw
        type: u4
      - id: flags
        type: stream_flags
      - id: magic
        contents: YZ
    instances:
      backward_size:
        value: (backward_size_raw + 1) * 4
        doc: The index's size in bytes.
enums:
  check:
    0: none
    1: crc32
    4: crc64
    10: sha256
