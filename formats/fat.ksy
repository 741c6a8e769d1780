meta:
  id: fat
  title: FAT12/FAT16 file system
  endian: le
  encoding: ASCII
  -zpeek-magic:
    at: 54
    contents: FAT1
doc: |
  The boot sector of a FAT12 or FAT16 file system: the jump, the OEM name, the BIOS parameter block
  (bpb, which FAT32's boot sector shares), the extended boot record and the 0x55 0xAA signature; where
  the FATs, the root directory and the data begin follow from it. FAT32 is the format fat32.
seq:
  - id: jump
    size: 3
  - id: oem_name
    type: str
    size: 8
  - id: bpb
    type: bpb
  - id: ebpb
    type: extended_bpb
  - id: boot_code
    size: 448
  - id: signature
    contents: [0x55, 0xaa]
instances:
  first_fat_sector:
    value: bpb.num_reserved_sectors
  root_dir_sector:
    value: bpb.num_reserved_sectors + bpb.num_fats * bpb.sectors_per_fat_16
  root_dir_sectors:
    value: (bpb.max_root_dir_entries * 32 + bpb.bytes_per_sector - 1) / bpb.bytes_per_sector
  first_data_sector:
    value: root_dir_sector + root_dir_sectors
types:
  bpb:
    doc: The BIOS parameter block of DOS 3.31, at offset 11 of every FAT boot sector.
    seq:
      - id: bytes_per_sector
        type: u2
      - id: sectors_per_cluster
        type: u1
      - id: num_reserved_sectors
        type: u2
      - id: num_fats
        type: u1
      - id: max_root_dir_entries
        type: u2
        doc: 0 on FAT32.
      - id: total_sectors_16
        type: u2
        doc: 0 where total_sectors_32 holds the count.
      - id: media
        type: u1
        doc: 0xF8 for a fixed disk, 0xF0 for a removable one.
      - id: sectors_per_fat_16
        type: u2
        doc: 0 on FAT32.
      - id: sectors_per_track
        type: u2
      - id: num_heads
        type: u2
      - id: num_hidden_sectors
        type: u4
      - id: total_sectors_32
        type: u4
    instances:
      total_sectors:
        value: 'total_sectors_16 != 0 ? total_sectors_16 : total_sectors_32'
  extended_bpb:
    seq:
      - id: drive_number
        type: u1
      - id: reserved
        type: u1
      - id: boot_signature
        type: u1
        doc: 0x29 where the three fields after it are there.
      - id: volume_id
        type: u4
      - id: volume_label
        type: str
        size: 11
        pad-right: 0x20
      - id: fs_type
        type: str
        size: 8
        pad-right: 0x20
        doc: '"FAT12", "FAT16" or "FAT32"; informative only: the cluster count decides the type.'
