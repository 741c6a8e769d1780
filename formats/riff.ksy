meta:
  id: riff
  title: RIFF file (WAV, AVI, WebP)
  file-extension: [wav, avi, webp]
  endian: le
  encoding: ASCII
doc: |
  A RIFF file: a form type (WAVE, AVI, WEBP, ...) and its chunks, each an id, a length and its data
  padded to an even length; LIST chunks hold chunks of their own. A WAVE file's fmt chunk is read as the
  format of its samples.
seq:
  - id: magic
    contents: RIFF
  - id: len_body
    type: u4
    doc: The bytes after this field, the form type's included.
  - id: form_type
    type: str
    size: 4
  - id: chunks
    type: chunks
    size: len_body - 4
types:
  chunks:
    seq:
      - id: entries
        type: chunk
        repeat: eos
  chunk:
    seq:
      - id: id
        type: str
        size: 4
      - id: len_data
        type: u4
      - id: data
        size: len_data
        type:
          switch-on: id
          cases:
            '"LIST"': list
            '"fmt "': wave_format
      - id: pad
        size: len_data % 2
        if: not _io.eof
  list:
    seq:
      - id: list_type
        type: str
        size: 4
      - id: chunks
        type: chunk
        repeat: eos
  wave_format:
    seq:
      - id: format_tag
        type: u2
        enum: wave_format_tag
      - id: channels
        type: u2
      - id: samples_per_second
        type: u4
      - id: bytes_per_second
        type: u4
      - id: block_align
        type: u2
      - id: bits_per_sample
        type: u2
      - id: extension
        size-eos: true
enums:
  wave_format_tag:
    1: pcm
    2: adpcm
    3: ieee_float
    6: alaw
    7: mulaw
    0xfffe: extensible
