meta:
  id: zip
  title: ZIP archive
  file-extension: zip
  endian: le
  encoding: UTF-8
  -zpeek-magic:
    at: 0
    contents: [0x50, 0x4b, 0x03, 0x04]
doc: |
  A ZIP archive (PKWARE APPNOTE.TXT 6.3): its records one after another, each opened by "PK" and a
  two-byte kind: local file headers with their data, central directory entries, the end of central
  directory record and the ZIP64 end record and locator. A local header whose sizes follow the data
  (general purpose bit 3) is read up to its name and extra field.
seq:
  - id: sections
    type: section
    repeat: eos
types:
  section:
    seq:
      - id: magic
        contents: "PK"
      - id: kind
        type: u2
        enum: section_kind
      - id: body
        type:
          switch-on: kind
          cases:
            'section_kind::local_file': local_file
            'section_kind::central_dir_entry': central_dir_entry
            'section_kind::end_of_central_dir': end_of_central_dir
            'section_kind::zip64_end_of_central_dir': zip64_end_of_central_dir
            'section_kind::zip64_end_of_central_dir_locator': zip64_locator
            'section_kind::data_descriptor': data_descriptor
  local_file:
    seq:
      - id: version_needed
        type: u2
      - id: flags
        type: u2
        doc: Bit 0 encrypted, bit 3 sizes in a data descriptor after the data, bit 11 names in UTF-8.
      - id: compression
        type: u2
        enum: compression
      - id: mod_time
        type: u2
        doc: MS-DOS time, two-second steps.
      - id: mod_date
        type: u2
      - id: crc32
        type: u4
      - id: len_compressed
        type: u4
      - id: len_uncompressed
        type: u4
      - id: len_name
        type: u2
      - id: len_extra
        type: u2
      - id: name
        type: str
        size: len_name
      - id: extra
        size: len_extra
        type: extras
      - id: body
        size: 'len_compressed == 0xffffffff ? extra.zip64_compressed : len_compressed'
        doc: The file's data as stored (compressed as the method says).
  central_dir_entry:
    seq:
      - id: version_made_by
        type: u2
      - id: version_needed
        type: u2
      - id: flags
        type: u2
      - id: compression
        type: u2
        enum: compression
      - id: mod_time
        type: u2
      - id: mod_date
        type: u2
      - id: crc32
        type: u4
      - id: len_compressed
        type: u4
      - id: len_uncompressed
        type: u4
      - id: len_name
        type: u2
      - id: len_extra
        type: u2
      - id: len_comment
        type: u2
      - id: disk_number_start
        type: u2
      - id: internal_attributes
        type: u2
      - id: external_attributes
        type: u4
        doc: On Unix, the file's mode in the high 16 bits.
      - id: local_header_offset
        type: u4
      - id: name
        type: str
        size: len_name
      - id: extra
        size: len_extra
        type: extras
      - id: comment
        type: str
        size: len_comment
  end_of_central_dir:
    seq:
      - id: disk_number
        type: u2
      - id: disk_with_central_dir
        type: u2
      - id: num_entries_this_disk
        type: u2
      - id: num_entries
        type: u2
      - id: len_central_dir
        type: u4
      - id: central_dir_offset
        type: u4
      - id: len_comment
        type: u2
      - id: comment
        type: str
        size: len_comment
  zip64_end_of_central_dir:
    seq:
      - id: len_record
        type: u8
        doc: The record's size after this field.
      - id: version_made_by
        type: u2
      - id: version_needed
        type: u2
      - id: disk_number
        type: u4
      - id: disk_with_central_dir
        type: u4
      - id: num_entries_this_disk
        type: u8
      - id: num_entries
        type: u8
      - id: len_central_dir
        type: u8
      - id: central_dir_offset
        type: u8
      - id: extensible_data
        size: len_record - 44
  zip64_locator:
    seq:
      - id: disk_with_zip64_end
        type: u4
      - id: zip64_end_offset
        type: u8
      - id: num_disks
        type: u4
  data_descriptor:
    seq:
      - id: crc32
        type: u4
      - id: len_compressed
        type: u4
      - id: len_uncompressed
        type: u4
  extras:
    seq:
      - id: fields
        type: extra_field
        repeat: eos
    instances:
      zip64_compressed:
        value: 'fields.size > 0 and fields[0].id == extra_id::zip64 and fields[0].data.size >= 16 ? fields[0].data[8] + (fields[0].data[9] << 8) + (fields[0].data[10] << 16) + (fields[0].data[11] << 24) + (fields[0].data[12] << 32) + (fields[0].data[13] << 40) + (fields[0].data[14] << 48) + (fields[0].data[15] << 56) : 0'
        doc: The compressed size from a ZIP64 extra field that comes first.
  extra_field:
    seq:
      - id: id
        type: u2
        enum: extra_id
      - id: len_data
        type: u2
      - id: data
        size: len_data
enums:
  section_kind:
    0x0403: local_file
    0x0201: central_dir_entry
    0x0605: end_of_central_dir
    0x0606: zip64_end_of_central_dir
    0x0706: zip64_end_of_central_dir_locator
    0x0807: data_descriptor
  compression:
    0: stored
    1: shrunk
    6: imploded
    8: deflated
    9: deflate64
    12: bzip2
    14: lzma
    93: zstd
    95: xz
    98: ppmd
    99: aes_encrypted
  extra_id:
    0x0001: zip64
    0x000a: ntfs
    0x5455: extended_timestamp
    0x5855: info_zip_unix_old
    0x7855: info_zip_unix
    0x7875: info_zip_unix_uid_gid
