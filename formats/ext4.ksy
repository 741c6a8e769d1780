meta:
  id: ext4
  title: ext2/ext3/ext4 file system
  endian: le
  encoding: UTF-8
  -zpeek-magic:
    at: 1080
    contents: [0x53, 0xef]
doc: |
  The superblock of an ext2, ext3 or ext4 file system (the Linux kernel's ext4 disk layout
  documentation), 1024 bytes from the start, and the group descriptor table in the block after the
  superblock's.
seq:
  - id: boot_area
    size: 1024
  - id: superblock
    type: superblock
    size: 1024
instances:
  block_size:
    value: 1024 << superblock.log_block_size
  is_64bit:
    value: (superblock.feature_incompat & 0x80) != 0
  desc_size:
    value: 'is_64bit and superblock.desc_size >= 64 ? superblock.desc_size : 32'
  blocks_count:
    value: 'superblock.blocks_count_lo + (is_64bit ? superblock.blocks_count_hi << 32 : 0)'
  num_groups:
    value: (blocks_count - superblock.first_data_block + superblock.blocks_per_group - 1) / superblock.blocks_per_group
  group_descriptors:
    pos: (superblock.first_data_block + 1) * block_size
    size: desc_size
    type: group_descriptor
    repeat: expr
    repeat-expr: num_groups
types:
  superblock:
    seq:
      - id: inodes_count
        type: u4
      - id: blocks_count_lo
        type: u4
      - id: r_blocks_count_lo
        type: u4
      - id: free_blocks_count_lo
        type: u4
      - id: free_inodes_count
        type: u4
      - id: first_data_block
        type: u4
        doc: 0 for blocks larger than 1 KiB, 1 for 1 KiB blocks (the block of the superblock).
      - id: log_block_size
        type: u4
        doc: The block size is 1024 << log_block_size.
      - id: log_cluster_size
        type: u4
      - id: blocks_per_group
        type: u4
      - id: clusters_per_group
        type: u4
      - id: inodes_per_group
        type: u4
      - id: mtime
        type: u4
        doc: Last mount, seconds since 1970.
      - id: wtime
        type: u4
        doc: Last write, seconds since 1970.
      - id: mnt_count
        type: u2
      - id: max_mnt_count
        type: s2
      - id: magic
        type: u2
        valid: 0xef53
        doc: 0xEF53.
      - id: state
        type: u2
        doc: 1 cleanly unmounted, 2 errors detected.
      - id: errors
        type: u2
        enum: errors
      - id: minor_rev_level
        type: u2
      - id: lastcheck
        type: u4
      - id: checkinterval
        type: u4
      - id: creator_os
        type: u4
        enum: creator_os
      - id: rev_level
        type: u4
        doc: 0 original, 1 dynamic inode sizes.
      - id: def_resuid
        type: u2
      - id: def_resgid
        type: u2
      - id: first_ino
        type: u4
      - id: inode_size
        type: u2
      - id: block_group_nr
        type: u2
      - id: feature_compat
        type: u4
      - id: feature_incompat
        type: u4
        doc: 0x2 filetype, 0x40 extents, 0x80 64bit, 0x200 flex_bg, ...
      - id: feature_ro_compat
        type: u4
      - id: uuid
        size: 16
      - id: volume_name
        type: str
        size: 16
        pad-right: 0
      - id: last_mounted
        type: str
        size: 64
        pad-right: 0
      - id: algorithm_usage_bitmap
        type: u4
      - id: prealloc_blocks
        type: u1
      - id: prealloc_dir_blocks
        type: u1
      - id: reserved_gdt_blocks
        type: u2
      - id: journal_uuid
        size: 16
      - id: journal_inum
        type: u4
      - id: journal_dev
        type: u4
      - id: last_orphan
        type: u4
      - id: hash_seed
        size: 16
      - id: def_hash_version
        type: u1
      - id: jnl_backup_type
        type: u1
      - id: desc_size
        type: u2
        doc: Bytes of a group descriptor where the 64bit feature is on.
      - id: default_mount_opts
        type: u4
      - id: first_meta_bg
        type: u4
      - id: mkfs_time
        type: u4
      - id: jnl_blocks
        size: 68
      - id: blocks_count_hi
        type: u4
      - id: r_blocks_count_hi
        type: u4
      - id: free_blocks_count_hi
        type: u4
      - id: min_extra_isize
        type: u2
      - id: want_extra_isize
        type: u2
      - id: flags
        type: u4
  group_descriptor:
    seq:
      - id: block_bitmap_lo
        type: u4
      - id: inode_bitmap_lo
        type: u4
      - id: inode_table_lo
        type: u4
      - id: free_blocks_count_lo
        type: u2
      - id: free_inodes_count_lo
        type: u2
      - id: used_dirs_count_lo
        type: u2
      - id: flags
        type: u2
        doc: 1 inode table and bitmap not initialised, 2 block bitmap not initialised, 4 inode table zeroed.
      - id: exclude_bitmap_lo
        type: u4
      - id: block_bitmap_csum_lo
        type: u2
      - id: inode_bitmap_csum_lo
        type: u2
      - id: itable_unused_lo
        type: u2
      - id: checksum
        type: u2
      - id: high_halves
        size-eos: true
        doc: In a 64-byte descriptor, the high 32 or 16 bits of the fields above.
    instances:
      block_bitmap:
        value: 'block_bitmap_lo + (_io.size >= 64 ? (high_halves[0] + (high_halves[1] << 8) + (high_halves[2] << 16) + (high_halves[3] << 24)) << 32 : 0)'
      inode_table:
        value: 'inode_table_lo + (_io.size >= 64 ? (high_halves[8] + (high_halves[9] << 8) + (high_halves[10] << 16) + (high_halves[11] << 24)) << 32 : 0)'
enums:
  errors:
    1: continue
    2: remount_read_only
    3: panic
  creator_os:
    0: linux
    1: hurd
    2: masix
    3: freebsd
    4: lites
