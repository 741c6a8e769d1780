meta:
  id: png
  title: PNG image
  file-extension: png
  endian: be
  encoding: ASCII
doc: |
  Portable Network Graphics (ISO/IEC 15948): an 8-byte signature, then chunks,
  each a length, a four-letter type, its data and a CRC-32 of the type and data.
seq:
  - id: signature
    contents: [0x89, "PNG", 0x0d, 0x0a, 0x1a, 0x0a]
    doc: The PNG signature, which also catches files mangled by text-mode transfers.
  - id: chunks
    type: chunk
    repeat: until
    repeat-until: _.type == "IEND" or _io.eof
    doc: Every chunk up to and including IEND.
types:
  chunk:
    seq:
      - id: length
        type: u4
        doc: Bytes of data, not counting the length, type or CRC.
      - id: content
        size: length + 4
        type: chunk_content(length)
        doc: The chunk's type and data, the bytes its CRC covers.
      - id: crc
        type: u4
        doc: CRC-32 of the type and data.
    instances:
      type:
        value: content.type
      crc_ok:
        value: content.covered.crc32 == crc
        doc: Whether the stored CRC matches the type and data.
  chunk_content:
    params:
      - id: length
        type: u4
    seq:
      - id: type
        type: str
        size: 4
        doc: Four ASCII letters; a lower-case first letter marks an ancillary chunk.
      - id: data
        size: length
        type:
          switch-on: type
          cases:
            '"IHDR"': ihdr
            '"PLTE"': plte
            '"tEXt"': text
            '"gAMA"': gama
            '"pHYs"': phys
            '"tIME"': time
            '"bKGD"': raw
            '"IDAT"': raw
            '"IEND"': raw
    instances:
      covered:
        pos: 0
        size: _io.size
        doc: The type and data as stored.
  raw:
    seq:
      - id: bytes
        size-eos: true
  ihdr:
    seq:
      - id: width
        type: u4
      - id: height
        type: u4
      - id: bit_depth
        type: u1
        doc: Bits per sample or per palette index (1, 2, 4, 8 or 16).
      - id: color_type
        type: u1
        enum: color_type
      - id: compression_method
        type: u1
        doc: 0, deflate, the only method defined.
      - id: filter_method
        type: u1
      - id: interlace_method
        type: u1
        enum: interlace
  plte:
    seq:
      - id: entries
        type: rgb
        repeat: eos
  rgb:
    seq:
      - id: r
        type: u1
      - id: g
        type: u1
      - id: b
        type: u1
  text:
    seq:
      - id: keyword
        type: strz
        encoding: ISO-8859-1
      - id: text
        type: str
        size-eos: true
        encoding: ISO-8859-1
  gama:
    seq:
      - id: gamma_times_100000
        type: u4
  phys:
    seq:
      - id: pixels_per_unit_x
        type: u4
      - id: pixels_per_unit_y
        type: u4
      - id: unit
        type: u1
        enum: phys_unit
  time:
    seq:
      - id: year
        type: u2
      - id: month
        type: u1
      - id: day
        type: u1
      - id: hour
        type: u1
      - id: minute
        type: u1
      - id: second
        type: u1
enums:
  color_type:
    0: greyscale
    2: truecolor
    3: indexed
    4: greyscale_alpha
    6: truecolor_alpha
  interlace:
    0: none
    1: adam7
  phys_unit:
    0: unknown
    1: meter
