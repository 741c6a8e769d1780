meta:
  id: java_class
  title: Java class file
  file-extension: class
  endian: be
  encoding: UTF-8
doc: |
  A Java class file, the ClassFile structure a Java virtual machine loads: version, the constant pool (a long or a double
  takes two slots, the second of them empty), access flags, this class and its super class, interfaces,
  fields, methods and attributes.
seq:
  - id: magic
    contents: [0xca, 0xfe, 0xba, 0xbe]
  - id: minor_version
    type: u2
  - id: major_version
    type: u2
    doc: 52 for Java 8, 61 for Java 17; at least 45.
    valid:
      min: 45
  - id: constant_pool_count
    type: u2
    doc: The pool's slots plus one; slot 0 is not in the file.
  - id: constant_pool
    type: 'constant_pool_entry(_index != 0 and constant_pool[_index - 1].takes_two_slots)'
    repeat: expr
    repeat-expr: constant_pool_count - 1
  - id: access_flags
    type: u2
  - id: this_class
    type: u2
    doc: The slot of this class's Class entry.
  - id: super_class
    type: u2
  - id: interfaces_count
    type: u2
  - id: interfaces
    type: u2
    repeat: expr
    repeat-expr: interfaces_count
  - id: fields_count
    type: u2
  - id: fields
    type: member_info
    repeat: expr
    repeat-expr: fields_count
  - id: methods_count
    type: u2
  - id: methods
    type: member_info
    repeat: expr
    repeat-expr: methods_count
  - id: attributes_count
    type: u2
  - id: attributes
    type: attribute_info
    repeat: expr
    repeat-expr: attributes_count
instances:
  this_class_name:
    value: constant_pool[constant_pool[this_class - 1].info.as<class_info>.name_index - 1].info.as<utf8_info>.value
types:
  constant_pool_entry:
    params:
      - id: second_slot
        type: bool
        doc: The slot after a long or a double, which holds nothing.
    seq:
      - id: tag
        type: u1
        enum: tag
        if: not second_slot
      - id: info
        if: not second_slot
        type:
          switch-on: tag
          cases:
            'tag::utf8': utf8_info
            'tag::integer': u4
            'tag::float': f4
            'tag::long': u8
            'tag::double': f8
            'tag::class': class_info
            'tag::string': string_info
            'tag::field_ref': ref_info
            'tag::method_ref': ref_info
            'tag::interface_method_ref': ref_info
            'tag::name_and_type': name_and_type_info
            'tag::method_handle': method_handle_info
            'tag::method_type': string_info
            'tag::dynamic': dynamic_info
            'tag::invoke_dynamic': dynamic_info
            'tag::module': class_info
            'tag::package': class_info
    instances:
      takes_two_slots:
        value: not second_slot and (tag == tag::long or tag == tag::double)
  utf8_info:
    seq:
      - id: length
        type: u2
      - id: value
        type: str
        size: length
        doc: Modified UTF-8 (a NUL is two bytes); plain UTF-8 for the characters most names use.
  class_info:
    seq:
      - id: name_index
        type: u2
  string_info:
    seq:
      - id: string_index
        type: u2
  ref_info:
    seq:
      - id: class_index
        type: u2
      - id: name_and_type_index
        type: u2
  name_and_type_info:
    seq:
      - id: name_index
        type: u2
      - id: descriptor_index
        type: u2
  method_handle_info:
    seq:
      - id: reference_kind
        type: u1
      - id: reference_index
        type: u2
  dynamic_info:
    seq:
      - id: bootstrap_method_attr_index
        type: u2
      - id: name_and_type_index
        type: u2
  member_info:
    seq:
      - id: access_flags
        type: u2
      - id: name_index
        type: u2
      - id: descriptor_index
        type: u2
      - id: attributes_count
        type: u2
      - id: attributes
        type: attribute_info
        repeat: expr
        repeat-expr: attributes_count
  attribute_info:
    seq:
      - id: name_index
        type: u2
      - id: length
        type: u4
      - id: info
        size: length
enums:
  tag:
    1: utf8
    3: integer
    4: float
    5: long
    6: double
    7: class
    8: string
    9: field_ref
    10: method_ref
    11: interface_method_ref
    12: name_and_type
    15: method_handle
    16: method_type
    17: dynamic
    18: invoke_dynamic
    19: module
    20: package
