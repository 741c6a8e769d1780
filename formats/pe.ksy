meta:
  id: pe
  title: PE/COFF executable (Windows, UEFI)
  file-extension: [exe, dll, efi, sys]
  endian: le
  encoding: ASCII
doc: |
  A Portable Executable (Microsoft PE/COFF): the MS-DOS header whose e_lfanew points to
  the "PE\0\0" signature, the COFF file header, the optional header (PE32 or PE32+) with its data
  directories, and the section table.
seq:
  - id: mz
    type: mz_header
instances:
  pe:
    pos: mz.ofs_pe
    type: pe_header
types:
  mz_header:
    seq:
      - id: magic
        contents: "MZ"
      - id: bytes_in_last_page
        type: u2
      - id: pages
        type: u2
      - id: relocations
        type: u2
      - id: header_paragraphs
        type: u2
      - id: min_alloc
        type: u2
      - id: max_alloc
        type: u2
      - id: initial_ss
        type: u2
      - id: initial_sp
        type: u2
      - id: checksum
        type: u2
      - id: initial_ip
        type: u2
      - id: initial_cs
        type: u2
      - id: ofs_relocations
        type: u2
      - id: overlay
        type: u2
      - id: reserved
        size: 32
      - id: ofs_pe
        type: u4
        doc: e_lfanew, where the PE signature is.
  pe_header:
    seq:
      - id: signature
        contents: ["PE", 0, 0]
      - id: coff
        type: coff_header
      - id: optional
        type: optional_header
        size: coff.size_of_optional_header
        if: coff.size_of_optional_header > 0
      - id: sections
        type: section
        repeat: expr
        repeat-expr: coff.number_of_sections
  coff_header:
    seq:
      - id: machine
        type: u2
        enum: machine
      - id: number_of_sections
        type: u2
      - id: time_date_stamp
        type: u4
        doc: When the file was made, in seconds since 1970.
      - id: pointer_to_symbol_table
        type: u4
      - id: number_of_symbols
        type: u4
      - id: size_of_optional_header
        type: u2
      - id: characteristics
        type: u2
        doc: 0x0002 executable, 0x0020 large addresses, 0x2000 a DLL.
  optional_header:
    seq:
      - id: magic
        type: u2
        enum: pe_format
      - id: major_linker_version
        type: u1
      - id: minor_linker_version
        type: u1
      - id: size_of_code
        type: u4
      - id: size_of_initialized_data
        type: u4
      - id: size_of_uninitialized_data
        type: u4
      - id: address_of_entry_point
        type: u4
      - id: base_of_code
        type: u4
      - id: base_of_data
        type: u4
        if: magic == pe_format::pe32
      - id: image_base
        type:
          switch-on: magic
          cases:
            'pe_format::pe32': u4
            'pe_format::pe32_plus': u8
      - id: section_alignment
        type: u4
      - id: file_alignment
        type: u4
      - id: major_operating_system_version
        type: u2
      - id: minor_operating_system_version
        type: u2
      - id: major_image_version
        type: u2
      - id: minor_image_version
        type: u2
      - id: major_subsystem_version
        type: u2
      - id: minor_subsystem_version
        type: u2
      - id: win32_version_value
        type: u4
      - id: size_of_image
        type: u4
      - id: size_of_headers
        type: u4
      - id: checksum
        type: u4
      - id: subsystem
        type: u2
        enum: subsystem
      - id: dll_characteristics
        type: u2
      - id: size_of_stack_reserve
        type:
          switch-on: magic
          cases:
            'pe_format::pe32': u4
            'pe_format::pe32_plus': u8
      - id: size_of_stack_commit
        type:
          switch-on: magic
          cases:
            'pe_format::pe32': u4
            'pe_format::pe32_plus': u8
      - id: size_of_heap_reserve
        type:
          switch-on: magic
          cases:
            'pe_format::pe32': u4
            'pe_format::pe32_plus': u8
      - id: size_of_heap_commit
        type:
          switch-on: magic
          cases:
            'pe_format::pe32': u4
            'pe_format::pe32_plus': u8
      - id: loader_flags
        type: u4
      - id: number_of_rva_and_sizes
        type: u4
      - id: data_directories
        type: data_directory
        repeat: expr
        repeat-expr: number_of_rva_and_sizes
        doc: Export, import, resource, exception, certificate, base relocation, debug, ... tables.
  data_directory:
    seq:
      - id: virtual_address
        type: u4
      - id: size
        type: u4
  section:
    seq:
      - id: name
        type: str
        size: 8
        pad-right: 0
      - id: virtual_size
        type: u4
      - id: virtual_address
        type: u4
      - id: size_of_raw_data
        type: u4
      - id: pointer_to_raw_data
        type: u4
        doc: Where the section's bytes lie in the file.
      - id: pointer_to_relocations
        type: u4
      - id: pointer_to_linenumbers
        type: u4
      - id: number_of_relocations
        type: u2
      - id: number_of_linenumbers
        type: u2
      - id: characteristics
        type: u4
        doc: 0x20 code, 0x40 initialised data, 0x20000000 execute, 0x40000000 read, 0x80000000 write.
enums:
  machine:
    0x0: unknown
    0x14c: i386
    0x1c0: arm
    0x1c4: armnt
    0x200: ia64
    0x5064: riscv64
    0x6264: loongarch64
    0x8664: amd64
    0xaa64: arm64
    0xebc: ebc
  pe_format:
    0x107: rom
    0x10b: pe32
    0x20b: pe32_plus
  subsystem:
    0: unknown
    1: native
    2: windows_gui
    3: windows_cui
    9: windows_ce_gui
    10: efi_application
    11: efi_boot_service_driver
    12: efi_runtime_driver
    13: efi_rom
    14: xbox
