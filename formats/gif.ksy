meta:
  id: gif
  title: GIF image
  file-extension: gif
  endian: le
  encoding: ASCII
doc: |
  A GIF image (GIF87a and GIF89a): the header and logical screen descriptor, the global colour table,
  then blocks up to the trailer: images with their descriptors and LZW data in sub-blocks, and
  extensions (graphic control, comments, applications).
seq:
  - id: magic
    contents: GIF
  - id: version
    type: str
    size: 3
    doc: 87a or 89a.
  - id: screen
    type: logical_screen
  - id: global_color_table
    size: 3 * (2 << screen.flags.color_table_size)
    if: screen.flags.has_color_table
    doc: Red, green and blue bytes for each colour.
  - id: blocks
    type: block
    repeat: until
    repeat-until: _.block_type == block_type::trailer or _io.eof
types:
  logical_screen:
    seq:
      - id: width
        type: u2
      - id: height
        type: u2
      - id: flags
        type: screen_flags
      - id: background_color
        type: u1
        doc: The index of the background colour in the global table.
      - id: pixel_aspect_ratio
        type: u1
        doc: 0 for none; else the aspect ratio is (this + 15) / 64.
  screen_flags:
    seq:
      - id: has_color_table
        type: b1
      - id: color_resolution
        type: b3
        doc: Bits of each primary colour in the original, less one.
      - id: sorted
        type: b1
      - id: color_table_size
        type: b3
        doc: The table holds 2 << this colours.
  block:
    seq:
      - id: block_type
        type: u1
        enum: block_type
      - id: body
        if: block_type != block_type::trailer
        type:
          switch-on: block_type
          cases:
            'block_type::extension': extension
            'block_type::image': image
  extension:
    seq:
      - id: label
        type: u1
        enum: extension_label
      - id: data
        type: sub_blocks
  image:
    seq:
      - id: left
        type: u2
      - id: top
        type: u2
      - id: width
        type: u2
      - id: height
        type: u2
      - id: flags
        type: image_flags
      - id: local_color_table
        size: 3 * (2 << flags.color_table_size)
        if: flags.has_color_table
      - id: lzw_min_code_size
        type: u1
      - id: data
        type: sub_blocks
        doc: The LZW-compressed pixels.
  image_flags:
    seq:
      - id: has_color_table
        type: b1
      - id: interlaced
        type: b1
      - id: sorted
        type: b1
      - id: reserved
        type: b2
      - id: color_table_size
        type: b3
  sub_blocks:
    seq:
      - id: entries
        type: sub_block
        repeat: until
        repeat-until: _.len_bytes == 0
  sub_block:
    seq:
      - id: len_bytes
        type: u1
      - id: bytes
        size: len_bytes
enums:
  block_type:
    0x21: extension
    0x2c: image
    0x3b: trailer
  extension_label:
    0x01: plain_text
    0xf9: graphic_control
    0xfe: comment
    0xff: application
