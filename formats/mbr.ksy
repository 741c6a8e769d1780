meta:
  id: mbr
  title: MBR partition table
  endian: le
  -zpeek-magic:
    at: 510
    contents: [0x55, 0xaa]
doc: |
  The master boot record of a disk: boot code, four primary partition entries and the 0x55 0xAA
  signature in the first 512-byte sector.
seq:
  - id: bootstrap_code
    size: 446
  - id: partitions
    type: partition
    repeat: expr
    repeat-expr: 4
  - id: boot_signature
    contents: [0x55, 0xaa]
types:
  partition:
    seq:
      - id: status
        type: u1
        doc: 0x80 for the active (bootable) partition, 0 otherwise.
      - id: chs_start
        type: chs
      - id: partition_type
        type: u1
        enum: partition_type
      - id: chs_end
        type: chs
      - id: lba_start
        type: u4
        doc: The first sector, counted from the disk's start.
      - id: num_sectors
        type: u4
    instances:
      is_active:
        value: status == 0x80
      is_used:
        value: partition_type.to_i != 0
  chs:
    seq:
      - id: head
        type: u1
      - id: sector_and_cylinder_high
        type: u1
      - id: cylinder_low
        type: u1
    instances:
      sector:
        value: sector_and_cylinder_high & 0x3f
      cylinder:
        value: ((sector_and_cylinder_high & 0xc0) << 2) | cylinder_low
enums:
  partition_type:
    0x00: empty
    0x01: fat12
    0x04: fat16_small
    0x05: extended_chs
    0x06: fat16
    0x07: ntfs_exfat
    0x0b: fat32_chs
    0x0c: fat32_lba
    0x0e: fat16_lba
    0x0f: extended_lba
    0x82: linux_swap
    0x83: linux
    0x85: linux_extended
    0x8e: linux_lvm
    0xa5: freebsd
    0xa6: openbsd
    0xa8: macos_ufs
    0xa9: netbsd
    0xaf: macos_hfs
    0xee: gpt_protective
    0xef: efi_system
    0xfd: linux_raid
