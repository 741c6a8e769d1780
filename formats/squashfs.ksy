meta:
  id: squashfs
  title: squashfs 4 file system
  file-extension: [squashfs, sqfs, snap]
  endian: le
doc: |
  The superblock of a squashfs 4 file system (Linux's read-only compressed file system): its sizes,
  compression and where its tables lie, from the start of the file system.
seq:
  - id: magic
    contents: hsqs
  - id: inode_count
    type: u4
  - id: modification_time
    type: u4
    doc: Seconds since 1970.
  - id: block_size
    type: u4
  - id: fragment_entry_count
    type: u4
  - id: compression
    type: u2
    enum: compression
  - id: block_log
    type: u2
    doc: The base-2 logarithm of block_size.
  - id: flags
    type: u2
  - id: id_count
    type: u2
  - id: version_major
    type: u2
    valid: 4
  - id: version_minor
    type: u2
  - id: root_inode_ref
    type: u8
  - id: bytes_used
    type: u8
    doc: The file system's length in bytes.
  - id: id_table_start
    type: u8
  - id: xattr_id_table_start
    type: u8
    doc: 0xFFFFFFFFFFFFFFFF where there are no extended attributes.
  - id: inode_table_start
    type: u8
  - id: directory_table_start
    type: u8
  - id: fragment_table_start
    type: u8
  - id: export_table_start
    type: u8
instances:
  uncompressed_inodes:
    value: (flags & 0x0001) != 0
  uncompressed_data:
    value: (flags & 0x0002) != 0
  uncompressed_fragments:
    value: (flags & 0x0008) != 0
  no_fragments:
    value: (flags & 0x0010) != 0
  duplicates:
    value: (flags & 0x0040) != 0
  exportable:
    value: (flags & 0x0080) != 0
enums:
  compression:
    1: gzip
    2: lzma
    3: lzo
    4: xz
    5: lz4
    6: zstd
