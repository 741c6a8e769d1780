meta:
  id: fat32
  title: FAT32 file system
  endian: le
  encoding: ASCII
  imports:
    - fat
  -zpeek-magic:
    at: 82
    contents: FAT32
doc: |
  The boot sector of a FAT32 file system: the BIOS parameter block it shares with FAT12 and FAT16, the
  FAT32 fields (sectors per FAT, root cluster, where the FSInfo sector and the backup boot sector are),
  the extended boot record, and the FSInfo sector with its free cluster count and next free hint.
seq:
  - id: jump
    size: 3
  - id: oem_name
    type: str
    size: 8
  - id: bpb
    type: fat::bpb
  - id: sectors_per_fat_32
    type: u4
  - id: ext_flags
    type: u2
    doc: Bit 7 set where only one FAT is kept up to date, the one bits 0-3 name.
  - id: fs_version
    type: u2
  - id: root_cluster
    type: u4
  - id: fs_info_sector
    type: u2
  - id: backup_boot_sector
    type: u2
  - id: reserved
    size: 12
  - id: ebpb
    type: fat::extended_bpb
  - id: boot_code
    size: 420
  - id: signature
    contents: [0x55, 0xaa]
instances:
  fs_info:
    pos: fs_info_sector * bpb.bytes_per_sector
    type: fs_info
    if: fs_info_sector != 0 and fs_info_sector != 0xffff
  first_data_sector:
    value: bpb.num_reserved_sectors + bpb.num_fats * sectors_per_fat_32
types:
  fs_info:
    seq:
      - id: lead_signature
        contents: [0x52, 0x52, 0x61, 0x41]
      - id: reserved1
        size: 480
      - id: struct_signature
        contents: [0x72, 0x72, 0x41, 0x61]
      - id: free_count
        type: u4
        doc: The free clusters, 0xFFFFFFFF where unknown.
      - id: next_free
        type: u4
        doc: Where to look for a free cluster, 0xFFFFFFFF where unknown.
      - id: reserved2
        size: 12
      - id: trail_signature
        contents: [0, 0, 0x55, 0xaa]
