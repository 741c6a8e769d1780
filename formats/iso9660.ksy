meta:
  id: iso9660
  title: ISO 9660 file system (CD-ROM image)
  file-extension: iso
  encoding: ASCII
  -zpeek-magic:
    at: 32769
    contents: CD001
doc: |
  The volume descriptors of an ISO 9660 image, from sector 16 (of 2,048 bytes) up to the set
  terminator: the primary volume descriptor with the volume's names, size, block size, path table and
  root directory, supplementary ones (Joliet), and boot records (El Torito). Numbers the standard gives
  in both byte orders are read from their little-endian half.
seq:
  - id: system_area
    size: 32768
    doc: Sectors 0 to 15, for the system's own use (a boot loader, a partition table).
  - id: descriptors
    type: volume_descriptor
    repeat: until
    repeat-until: _.descriptor_type == descriptor_type::terminator or _io.eof
types:
  volume_descriptor:
    seq:
      - id: descriptor_type
        type: u1
        enum: descriptor_type
      - id: magic
        contents: CD001
      - id: version
        type: u1
      - id: body
        size: 2041
        type:
          switch-on: descriptor_type
          cases:
            'descriptor_type::primary': volume
            'descriptor_type::supplementary': volume
            'descriptor_type::boot_record': boot_record
  boot_record:
    seq:
      - id: boot_system_id
        type: str
        size: 32
        pad-right: 0x20
        encoding: ASCII
      - id: boot_id
        size: 32
      - id: boot_catalog_sector
        type: u4le
        doc: El Torito's boot catalog.
  volume:
    seq:
      - id: flags
        type: u1
      - id: system_id
        type: str
        size: 32
        pad-right: 0x20
      - id: volume_id
        type: str
        size: 32
        pad-right: 0x20
      - id: unused1
        size: 8
      - id: volume_space_size
        type: u4le
        doc: The volume's size in logical blocks.
      - id: volume_space_size_be
        type: u4be
      - id: escape_sequences
        size: 32
        doc: Joliet's UCS-2 levels in a supplementary descriptor.
      - id: volume_set_size
        type: u2le
      - id: volume_set_size_be
        type: u2be
      - id: volume_sequence_number
        type: u2le
      - id: volume_sequence_number_be
        type: u2be
      - id: logical_block_size
        type: u2le
      - id: logical_block_size_be
        type: u2be
      - id: path_table_size
        type: u4le
      - id: path_table_size_be
        type: u4be
      - id: l_path_table_sector
        type: u4le
      - id: l_optional_path_table_sector
        type: u4le
      - id: m_path_table_sector
        type: u4be
      - id: m_optional_path_table_sector
        type: u4be
      - id: root_directory
        type: directory_record
        size: 34
      - id: volume_set_id
        type: str
        size: 128
        pad-right: 0x20
      - id: publisher_id
        type: str
        size: 128
        pad-right: 0x20
      - id: data_preparer_id
        type: str
        size: 128
        pad-right: 0x20
      - id: application_id
        type: str
        size: 128
        pad-right: 0x20
      - id: copyright_file_id
        type: str
        size: 37
        pad-right: 0x20
      - id: abstract_file_id
        type: str
        size: 37
        pad-right: 0x20
      - id: bibliographic_file_id
        type: str
        size: 37
        pad-right: 0x20
      - id: creation_time
        type: str
        size: 17
        doc: YYYYMMDDHHMMSScc and the offset from GMT in quarter hours.
      - id: modification_time
        type: str
        size: 17
      - id: expiration_time
        type: str
        size: 17
      - id: effective_time
        type: str
        size: 17
      - id: file_structure_version
        type: u1
  directory_record:
    seq:
      - id: len_record
        type: u1
      - id: len_extended_attributes
        type: u1
      - id: extent_sector
        type: u4le
      - id: extent_sector_be
        type: u4be
      - id: data_length
        type: u4le
      - id: data_length_be
        type: u4be
      - id: recorded_time
        size: 7
      - id: file_flags
        type: u1
        doc: Bit 1 set for a directory.
      - id: file_unit_size
        type: u1
      - id: interleave_gap
        type: u1
      - id: volume_sequence_number
        type: u2le
      - id: volume_sequence_number_be
        type: u2be
      - id: len_file_id
        type: u1
      - id: file_id
        size: len_file_id
enums:
  descriptor_type:
    0: boot_record
    1: primary
    2: supplementary
    3: partition
    255: terminator
