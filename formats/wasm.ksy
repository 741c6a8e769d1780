meta:
  id: wasm
  title: WebAssembly module
  file-extension: wasm
  endian: le
  encoding: UTF-8
doc: |
  A WebAssembly binary module: the magic and version, then sections, each an id and a size in unsigned
  LEB128 followed by its contents; a custom section (id 0) begins with its name.
seq:
  - id: magic
    contents: [0, "asm"]
  - id: version
    type: u4
  - id: sections
    type: section
    repeat: eos
types:
  section:
    seq:
      - id: id
        type: u1
        enum: section_id
      - id: len_contents
        type: leb128
      - id: contents
        size: len_contents.value
        type:
          switch-on: id
          cases:
            'section_id::custom': custom_section
  custom_section:
    seq:
      - id: len_name
        type: leb128
      - id: name
        type: str
        size: len_name.value
      - id: data
        size-eos: true
  leb128:
    doc: An unsigned LEB128 number of up to five bytes (a u32's most).
    seq:
      - id: groups
        type: u1
        repeat: until
        repeat-until: (_ & 0x80) == 0 or _index == 4
    instances:
      value:
        value: '(groups[0] & 0x7f) | (groups.size > 1 ? (groups[1] & 0x7f) << 7 : 0) | (groups.size > 2 ? (groups[2] & 0x7f) << 14 : 0) | (groups.size > 3 ? (groups[3] & 0x7f) << 21 : 0) | (groups.size > 4 ? (groups[4] & 0x7f) << 28 : 0)'
enums:
  section_id:
    0: custom
    1: type
    2: import
    3: function
    4: table
    5: memory
    6: global
    7: export
    8: start
    9: element
    10: code
    11: data
    12: data_count
    13: tag
