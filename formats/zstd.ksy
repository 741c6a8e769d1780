meta:
  id: zstd
  title: Zstandard frame
  file-extension: zst
  endian: le
doc: |
  A Zstandard frame (RFC 8878): the frame header (descriptor, window, dictionary id, content size),
  its blocks up to the last, and the content checksum where the header says there is one.
seq:
  - id: magic
    contents: [0x28, 0xb5, 0x2f, 0xfd]
  - id: descriptor
    type: frame_header_descriptor
  - id: window_descriptor
    type: u1
    if: not descriptor.single_segment
    doc: The window's size is 2^(10 + exponent) plus mantissa eighths of it.
  - id: dictionary_id
    size: 'descriptor.dictionary_id_flag == 3 ? 4 : descriptor.dictionary_id_flag'
    if: descriptor.dictionary_id_flag != 0
  - id: frame_content_size_raw
    size: 'descriptor.content_size_flag == 0 ? (descriptor.single_segment ? 1 : 0) : (1 << descriptor.content_size_flag)'
  - id: blocks
    type: block
    repeat: until
    repeat-until: _.last
  - id: content_checksum
    type: u4
    if: descriptor.has_checksum
    doc: The low 32 bits of the XXH64 of the content.
instances:
  window_size:
    value: '(1 << (10 + (window_descriptor >> 3))) + ((1 << (10 + (window_descriptor >> 3))) / 8) * (window_descriptor & 7)'
    if: not descriptor.single_segment
  frame_content_size:
    value: 'frame_content_size_raw.size == 0 ? -1 : frame_content_size_raw.size == 1 ? frame_content_size_raw[0] : frame_content_size_raw.size == 2 ? frame_content_size_raw[0] + (frame_content_size_raw[1] << 8) + 256 : frame_content_size_raw.size == 4 ? frame_content_size_raw[0] + (frame_content_size_raw[1] << 8) + (frame_content_size_raw[2] << 16) + (frame_content_size_raw[3] << 24) : frame_content_size_raw[0] + (frame_content_size_raw[1] << 8) + (frame_content_size_raw[2] << 16) + (frame_content_size_raw[3] << 24) + (frame_content_size_raw[4] << 32) + (frame_content_size_raw[5] << 40) + (frame_content_size_raw[6] << 48) + (frame_content_size_raw[7] << 56)'
    doc: The decompressed size, -1 where the header does not give it.
types:
  frame_header_descriptor:
    seq:
      - id: content_size_flag
        type: b2
      - id: single_segment
        type: b1
      - id: unused
        type: b1
      - id: reserved
        type: b1
        valid: false
      - id: has_checksum
        type: b1
      - id: dictionary_id_flag
        type: b2
  block:
    seq:
      - id: header
        type: b24le
        doc: Last block (bit 0), type (bits 1 and 2) and size (the rest).
      - id: content
        size: 'block_type == block_type::rle ? 1 : block_size'
        doc: A raw block's bytes, an RLE block's one byte, or a compressed block.
    instances:
      last:
        value: (header & 1) == 1
      block_type:
        value: (header >> 1) & 3
        enum: block_type
      block_size:
        value: header >> 3
enums:
  block_type:
    0: raw
    1: rle
    2: compressed
    3: reserved
