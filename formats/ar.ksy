meta:
  id: ar
  title: ar archive (and .deb)
  file-extension: [a, deb]
  encoding: ASCII
doc: |
  An ar archive (static libraries, Debian packages): the global header, then members, each a 60-byte
  header of text fields (name, time, owner, group, mode in octal, size in decimal) and its data padded to
  an even length. A .deb holds debian-binary, control.tar.* and data.tar.*.
seq:
  - id: magic
    contents: "!<arch>\n"
  - id: members
    type: member
    repeat: eos
types:
  member:
    seq:
      - id: name
        type: str
        size: 16
        pad-right: 0x20
        doc: GNU ar ends names with "/"; "/" alone names the symbol table, "//" the long names.
      - id: mtime
        type: str
        size: 12
        pad-right: 0x20
      - id: owner
        type: str
        size: 6
        pad-right: 0x20
      - id: group
        type: str
        size: 6
        pad-right: 0x20
      - id: mode
        type: str
        size: 8
        pad-right: 0x20
      - id: size_text
        type: str
        size: 10
        pad-right: 0x20
      - id: end_magic
        contents: "`\n"
      - id: data
        size: size
      - id: pad
        size: size % 2
        if: not _io.eof
    instances:
      size:
        value: size_text.to_i
