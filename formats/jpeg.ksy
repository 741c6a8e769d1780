meta:
  id: jpeg
  title: JPEG image (JFIF, Exif)
  file-extension: [jpg, jpeg]
  endian: be
  encoding: ASCII
  -zpeek-magic:
    at: 0
    contents: [0xff, 0xd8, 0xff]
doc: |
  A JPEG image: marker segments from SOI up to the first start of scan (SOS), then the entropy-coded
  data to the end. APP0 is read as JFIF's header, APP1 as Exif's TIFF header and first directory (IFD0)
  with its tags, and the start of frame as the image's size and components.
seq:
  - id: segments
    type: segment
    repeat: until
    repeat-until: _.marker == marker::sos or _.marker == marker::eoi or _io.eof
  - id: image_data
    size-eos: true
    doc: The scan's entropy-coded data and what follows it, up to EOI.
types:
  segment:
    seq:
      - id: magic
        contents: [0xff]
      - id: marker
        type: u1
        enum: marker
      - id: length
        type: u2
        if: marker != marker::soi and marker != marker::eoi
        doc: The segment's length, these two bytes included.
      - id: data
        size: length - 2
        if: marker != marker::soi and marker != marker::eoi
        type:
          switch-on: marker
          cases:
            'marker::app0': jfif
            'marker::app1': app1
            'marker::sof0': frame
            'marker::sof1': frame
            'marker::sof2': frame
            'marker::sos': scan
  jfif:
    seq:
      - id: identifier
        type: strz
        size: 5
        doc: '"JFIF" (or "JFXX" for an extension).'
      - id: version_major
        type: u1
      - id: version_minor
        type: u1
      - id: density_units
        type: u1
        enum: density_unit
      - id: density_x
        type: u2
      - id: density_y
        type: u2
      - id: thumbnail_x
        type: u1
      - id: thumbnail_y
        type: u1
      - id: thumbnail
        size-eos: true
  app1:
    seq:
      - id: identifier
        type: strz
        size: 6
        doc: '"Exif" for Exif data (XMP begins with "http:").'
      - id: exif
        type: exif
        size-eos: true
        if: identifier == "Exif"
  exif:
    doc: The TIFF header of Exif data; offsets count from its first byte.
    seq:
      - id: byte_order
        type: u2
        doc: 0x4949 ("II") little-endian, 0x4D4D ("MM") big-endian.
      - id: body
        type: exif_body
  exif_body:
    meta:
      endian:
        switch-on: _parent.byte_order
        cases:
          0x4949: le
          0x4d4d: be
    seq:
      - id: version
        type: u2
        valid: 42
      - id: ifd0_offset
        type: u4
    instances:
      ifd0:
        pos: ifd0_offset
        type: ifd
    types:
      ifd:
        seq:
          - id: num_fields
            type: u2
          - id: fields
            type: ifd_field
            repeat: expr
            repeat-expr: num_fields
          - id: next_ifd_offset
            type: u4
      ifd_field:
        seq:
          - id: tag
            type: u2
            enum: tag
          - id: field_type
            type: u2
            enum: field_type
          - id: count
            type: u4
          - id: value_or_offset
            type: u4
            doc: The value itself where it fits in four bytes, else where it lies.
  frame:
    seq:
      - id: bits_per_sample
        type: u1
      - id: height
        type: u2
      - id: width
        type: u2
      - id: num_components
        type: u1
      - id: components
        type: component
        repeat: expr
        repeat-expr: num_components
  component:
    seq:
      - id: id
        type: u1
      - id: sampling_factors
        type: u1
        doc: Horizontal in the high four bits, vertical in the low.
      - id: quantization_table
        type: u1
  scan:
    seq:
      - id: num_components
        type: u1
      - id: components
        size: 2 * num_components
      - id: spectral_start
        type: u1
      - id: spectral_end
        type: u1
      - id: approximation
        type: u1
enums:
  marker:
    0xc0: sof0
    0xc1: sof1
    0xc2: sof2
    0xc4: dht
    0xd8: soi
    0xd9: eoi
    0xda: sos
    0xdb: dqt
    0xdd: dri
    0xe0: app0
    0xe1: app1
    0xe2: app2
    0xed: app13
    0xee: app14
    0xfe: com
  density_unit:
    0: no_units
    1: pixels_per_inch
    2: pixels_per_cm
  field_type:
    1: byte
    2: ascii
    3: short
    4: long
    5: rational
    7: undefined
    9: slong
    10: srational
  tag:
    0x010e: image_description
    0x010f: make
    0x0110: model
    0x0112: orientation
    0x011a: x_resolution
    0x011b: y_resolution
    0x0128: resolution_unit
    0x0131: software
    0x0132: date_time
    0x0213: ycbcr_positioning
    0x8769: exif_ifd
    0x8825: gps_ifd
