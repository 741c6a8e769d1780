meta:
  id: gzip
  title: gzip compressed file
  file-extension: gz
  endian: le
  encoding: ISO-8859-1
doc: |
  A gzip file (RFC 1952): members one after another, each a header with optional extra field, name,
  comment and header CRC, the deflate-compressed data, then the CRC-32 and length of the uncompressed
  data. The first member's fields stand at the top, the members after it in more_members. Where the
  compressed data ends is found by inflating it (_io.deflated_size, a property this program's engine adds).
seq:
  - id: magic
    contents: [0x1f, 0x8b]
  - id: compression_method
    type: u1
    enum: compression
    doc: 8, deflate, is the only method defined.
  - id: flags
    type: flags
  - id: mtime
    type: u4
    doc: Modification time of the original file, in seconds since 1970 (0 where none is stored).
  - id: extra_flags
    type: u1
    doc: For deflate, 2 for the slowest compression, 4 for the fastest.
  - id: os
    type: u1
    enum: os
  - id: extra
    type: extra
    if: flags.has_extra
  - id: name
    type: strz
    if: flags.has_name
    doc: The original file's name, in ISO 8859-1.
  - id: comment
    type: strz
    if: flags.has_comment
  - id: header_crc16
    type: u2
    if: flags.has_header_crc
    doc: The two low bytes of the CRC-32 of the header up to here.
  - id: body
    size: _io.deflated_size
    doc: The deflate-compressed data.
  - id: crc32
    type: u4
    doc: CRC-32 of the uncompressed data.
  - id: len_uncompressed
    type: u4
    doc: Length of the uncompressed data, modulo 2^32.
  - id: more_members
    type: member
    repeat: eos
    doc: The members after the first, as gzip -c a b > ab or pigz make them.
types:
  member:
    doc: A member after the first, with the same fields.
    seq:
      - id: magic
        contents: [0x1f, 0x8b]
      - id: compression_method
        type: u1
        enum: compression
        doc: 8, deflate, is the only method defined.
      - id: flags
        type: flags
      - id: mtime
        type: u4
        doc: Modification time of the original file, in seconds since 1970 (0 where none is stored).
      - id: extra_flags
        type: u1
        doc: For deflate, 2 for the slowest compression, 4 for the fastest.
      - id: os
        type: u1
        enum: os
      - id: extra
        type: extra
        if: flags.has_extra
      - id: name
        type: strz
        if: flags.has_name
        doc: The original file's name, in ISO 8859-1.
      - id: comment
        type: strz
        if: flags.has_comment
      - id: header_crc16
        type: u2
        if: flags.has_header_crc
        doc: The two low bytes of the CRC-32 of the header up to here.
      - id: body
        size: _io.deflated_size
        doc: The deflate-compressed data.
      - id: crc32
        type: u4
        doc: CRC-32 of the uncompressed data.
      - id: len_uncompressed
        type: u4
        doc: Length of the uncompressed data, modulo 2^32.
  flags:
    seq:
      - id: reserved
        type: b3
      - id: has_comment
        type: b1
      - id: has_name
        type: b1
      - id: has_extra
        type: b1
      - id: has_header_crc
        type: b1
      - id: is_text
        type: b1
        doc: The data is probably text (FTEXT).
  extra:
    seq:
      - id: len_subfields
        type: u2
      - id: subfields
        size: len_subfields
        type: subfields
  subfields:
    seq:
      - id: entries
        type: subfield
        repeat: eos
  subfield:
    seq:
      - id: id
        type: str
        size: 2
      - id: len_data
        type: u2
      - id: data
        size: len_data
enums:
  compression:
    8: deflate
  os:
    0: fat
    1: amiga
    2: vms
    3: unix
    4: vm_cms
    5: atari_tos
    6: hpfs
    7: macintosh
    8: z_system
    9: cp_m
    10: tops_20
    11: ntfs
    12: qdos
    13: acorn_riscos
    255: unknown
