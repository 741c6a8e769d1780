meta:
  id: sqlite
  title: SQLite 3 database
  file-extension: [sqlite, db]
  endian: be
doc: |
  An SQLite 3 database file: the 100-byte header, then pages of page_size bytes, numbered from 1; the
  first page's b-tree header follows the file header. Each page that holds a b-tree starts with its
  header (overflow and freelist pages do not, and show what their first bytes are).
seq:
  - id: magic
    contents: ["SQLite format 3", 0]
  - id: page_size_raw
    type: u2
    doc: A power of two from 512 to 32768, or 1 for 65536.
  - id: write_version
    type: u1
    doc: 1 legacy, 2 write-ahead log.
  - id: read_version
    type: u1
  - id: reserved_space
    type: u1
    doc: Bytes left unused at the end of each page.
  - id: max_payload_fraction
    type: u1
    valid: 64
  - id: min_payload_fraction
    type: u1
    valid: 32
  - id: leaf_payload_fraction
    type: u1
    valid: 32
  - id: file_change_counter
    type: u4
  - id: num_pages
    type: u4
    doc: The database's size in pages, valid where version_valid_for equals file_change_counter.
  - id: first_freelist_trunk_page
    type: u4
  - id: num_freelist_pages
    type: u4
  - id: schema_cookie
    type: u4
  - id: schema_format
    type: u4
  - id: default_page_cache_size
    type: u4
  - id: largest_root_page
    type: u4
    doc: Non-zero in auto-vacuum and incremental-vacuum databases.
  - id: text_encoding
    type: u4
    enum: text_encoding
  - id: user_version
    type: u4
  - id: incremental_vacuum
    type: u4
  - id: application_id
    type: u4
  - id: reserved
    size: 20
  - id: version_valid_for
    type: u4
  - id: sqlite_version_number
    type: u4
    doc: The version of SQLite that last wrote the file, as X * 1000000 + Y * 1000 + Z.
  - id: first_page
    type: btree_page_header
instances:
  page_size:
    value: 'page_size_raw == 1 ? 65536 : page_size_raw'
  pages:
    pos: 0
    size: page_size
    type: page(_index)
    repeat: expr
    repeat-expr: 'version_valid_for == file_change_counter ? num_pages : 0'
    doc: Each page, its b-tree header first (the first page's after the file header).
types:
  page:
    params:
      - id: index
        type: u4
    seq:
      - id: file_header
        size: 100
        if: index == 0
      - id: header
        type: btree_page_header
    instances:
      number:
        value: index + 1
  btree_page_header:
    seq:
      - id: page_type
        type: u1
        enum: page_type
      - id: first_freeblock
        type: u2
      - id: num_cells
        type: u2
      - id: cell_content_start
        type: u2
        doc: 0 stands for 65536.
      - id: num_fragmented_free_bytes
        type: u1
      - id: right_most_pointer
        type: u4
        if: page_type == page_type::interior_index or page_type == page_type::interior_table
enums:
  text_encoding:
    1: utf_8
    2: utf_16le
    3: utf_16be
  page_type:
    2: interior_index
    5: interior_table
    10: leaf_index
    13: leaf_table
