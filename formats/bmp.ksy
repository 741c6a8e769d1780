meta:
  id: bmp
  title: BMP image
  file-extension: bmp
  endian: le
doc: |
  A Windows or OS/2 bitmap: the file header, the DIB header (BITMAPCOREHEADER of 12 bytes, or
  BITMAPINFOHEADER of 40 and the longer ones that extend it), and where the pixels lie.
seq:
  - id: magic
    contents: BM
  - id: file_size
    type: u4
  - id: reserved1
    type: u2
  - id: reserved2
    type: u2
  - id: ofs_pixels
    type: u4
    doc: Where the pixel array starts, from the file's start.
  - id: len_dib_header
    type: u4
    doc: 12 for OS/2's core header; 40, 52, 56, 108 or 124 for the info header and its extensions.
  - id: dib_header
    size: len_dib_header - 4
    type:
      switch-on: len_dib_header
      cases:
        12: core_header
        _: info_header
instances:
  pixels:
    pos: ofs_pixels
    size: file_size - ofs_pixels
    if: file_size > ofs_pixels and file_size <= _io.size
types:
  core_header:
    seq:
      - id: width
        type: u2
      - id: height
        type: u2
      - id: planes
        type: u2
      - id: bits_per_pixel
        type: u2
  info_header:
    seq:
      - id: width
        type: s4
      - id: height
        type: s4
        doc: Negative for rows stored top-down.
      - id: planes
        type: u2
        doc: Always 1.
      - id: bits_per_pixel
        type: u2
      - id: compression
        type: u4
        enum: compression
      - id: len_image
        type: u4
        doc: The pixel array's size; 0 is allowed for uncompressed bitmaps.
      - id: x_pixels_per_meter
        type: s4
      - id: y_pixels_per_meter
        type: s4
      - id: num_colors_used
        type: u4
      - id: num_colors_important
        type: u4
      - id: rest
        size-eos: true
        doc: The fields of the longer headers (masks, colour space, gamma, profile).
enums:
  compression:
    0: rgb
    1: rle8
    2: rle4
    3: bitfields
    4: jpeg
    5: png
    6: alpha_bitfields
    11: cmyk
    12: cmyk_rle8
    13: cmyk_rle4
