meta:
  id: elf
  title: ELF executable, object or shared library
  encoding: ASCII
doc: |
  The Executable and Linking Format (System V ABI, generic part): the file header, the program headers
  (segments) and the section headers with their names from the section name string table, for 32- and
  64-bit files of either byte order.
seq:
  - id: ident
    type: ident
  - id: header
    type: header
instances:
  is_64:
    value: ident.elf_class == elf_class::elf64
  program_headers:
    pos: header.phoff
    size: header.phentsize
    type: program_header
    repeat: expr
    repeat-expr: header.phnum
    if: header.phnum > 0
  section_headers:
    pos: header.shoff
    size: header.shentsize
    type: section_header
    repeat: expr
    repeat-expr: header.shnum
    if: header.shnum > 0
  section_names:
    pos: section_headers[header.shstrndx].offset
    size: section_headers[header.shstrndx].size
    type: string_table
    if: header.shnum > 0 and header.shstrndx != 0 and header.shstrndx < header.shnum
    doc: The section name string table.
types:
  string_table:
    doc: Names one after another, each ending in a zero byte; a name is read at its offset.
  ident:
    seq:
      - id: magic
        contents: [0x7f, "ELF"]
      - id: elf_class
        type: u1
        enum: elf_class
      - id: data
        type: u1
        enum: data
        doc: The byte order of everything after the identification.
      - id: version
        type: u1
      - id: osabi
        type: u1
        enum: osabi
      - id: abi_version
        type: u1
      - id: pad
        size: 7
  header:
    meta:
      endian:
        switch-on: _root.ident.data
        cases:
          'data::lsb': le
          'data::msb': be
    seq:
      - id: type
        type: u2
        enum: obj_type
      - id: machine
        type: u2
        enum: machine
      - id: version
        type: u4
      - id: entry
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: phoff
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
        doc: Where the program headers start.
      - id: shoff
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
        doc: Where the section headers start.
      - id: flags
        type: u4
      - id: ehsize
        type: u2
      - id: phentsize
        type: u2
      - id: phnum
        type: u2
      - id: shentsize
        type: u2
      - id: shnum
        type: u2
      - id: shstrndx
        type: u2
        doc: The section that holds the section names.
    instances:
      word_size:
        value: '_root.is_64 ? 8 : 4'
  program_header:
    meta:
      endian:
        switch-on: _root.ident.data
        cases:
          'data::lsb': le
          'data::msb': be
    seq:
      - id: type
        type: u4
        enum: ph_type
      - id: flags64
        type: u4
        if: _root.is_64
      - id: offset
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: vaddr
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: paddr
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: filesz
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: memsz
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: flags32
        type: u4
        if: not _root.is_64
      - id: align
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
    instances:
      flags:
        value: '_root.is_64 ? flags64 : flags32'
        doc: 1 execute, 2 write, 4 read.
  section_header:
    meta:
      endian:
        switch-on: _root.ident.data
        cases:
          'data::lsb': le
          'data::msb': be
    seq:
      - id: name_offset
        type: u4
      - id: type
        type: u4
        enum: sh_type
      - id: flags
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: addr
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: offset
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: size
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: link
        type: u4
      - id: info
        type: u4
      - id: addralign
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
      - id: entsize
        type:
          switch-on: _root.ident.elf_class
          cases:
            'elf_class::elf32': u4
            'elf_class::elf64': u8
    instances:
      name:
        io: _root.section_names._io
        pos: name_offset
        type: strz
        if: _root.header.shstrndx != 0 and _root.header.shstrndx < _root.header.shnum
enums:
  elf_class:
    1: elf32
    2: elf64
  data:
    1: lsb
    2: msb
  osabi:
    0: system_v
    1: hp_ux
    2: netbsd
    3: gnu
    6: solaris
    7: aix
    8: irix
    9: freebsd
    12: openbsd
    97: arm
    255: standalone
  obj_type:
    0: none
    1: rel
    2: exec
    3: dyn
    4: core
  machine:
    0: none
    2: sparc
    3: x86
    8: mips
    20: powerpc
    21: powerpc64
    40: arm
    42: superh
    43: sparcv9
    50: ia_64
    62: x86_64
    183: aarch64
    243: riscv
    247: bpf
    258: loongarch
  ph_type:
    0: null_type
    1: load
    2: dynamic
    3: interp
    4: note
    5: shlib
    6: phdr
    7: tls
    0x6474e550: gnu_eh_frame
    0x6474e551: gnu_stack
    0x6474e552: gnu_relro
    0x6474e553: gnu_property
  sh_type:
    0: null_type
    1: progbits
    2: symtab
    3: strtab
    4: rela
    5: hash
    6: dynamic
    7: note
    8: nobits
    9: rel
    10: shlib
    11: dynsym
    14: init_array
    15: fini_array
    16: preinit_array
    17: group
    18: symtab_shndx
    0x6ffffff5: gnu_attributes
    0x6ffffff6: gnu_hash
    0x6ffffffd: gnu_verdef
    0x6ffffffe: gnu_verneed
    0x6fffffff: gnu_versym
