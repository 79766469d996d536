; The line renderer: one row of text with the tilde markup, and the colour code reader.

section code_a

; render_line: draws the text from SI on row render_row, from column 0, up to 80 columns. Returns
; only when the drawing goes on. In: SI = text position. Clobbers AX, BX, CX, DX, SI.
render_line:
    cmp byte [quit_pending], 0
    jne .done
    mov dh, [render_row]
    xor dl, dl
.column:
    call draw_plain_run
    cmp dl, columns
    jae .done
    call routed_set_cursor
    call read_column
    jc .done
    inc dl
    cmp dl, columns
    jb .column
.done:
    ret

section code_b

; draw_plain_run: the bytes from SI that open no code and do not end the line, one a column from DL
; up to column 79, shown in text_attribute as read_column shows each; none while text is hidden.
; In: SI, DH = row, DL = column (below 80). Out: SI and DL past the run. Clobbers AX, BX, CX.
draw_plain_run:
    cmp byte [hide_text], 0
    jne .none
    mov cx, columns
    sub cl, dl
    mov bx, si
.byte:
    mov al, [bx]
    cmp al, TILDE
    je .measured
    cmp al, CR
    ja .plain
    je .measured
    cmp al, LF
    je .measured
.plain:
    inc bx
    loop .byte
.measured:
    mov cx, bx
    sub cx, si
    jcxz .none
    mov bl, [text_attribute]
    jmp write_cells
.none:
    ret

section code_a

; read_column: reads bytes from SI until one is shown in column DL or the line ends; colour codes
; and markers met on the way take no column, and commands run where they stand.
; In: SI = text position, DH = row, DL = column. Out: SI past the bytes read; CF set when the line
; ended. Clobbers AX, BX, CX; preserves DX.
read_column:
    lodsb
    cmp al, CR
    je .line_ended
    cmp al, LF
    je .line_ended
    cmp al, TILDE
    jne .show
    call read_code
    jnc read_column                 ; the code took no column; else the byte after it opens the next
.show:
    cmp byte [hide_text], 0
    jne .shown                      ; hidden text still takes its column
    dec si                          ; the byte shown, read or a tilde, stands just before SI
    mov cx, 1
    mov bl, [text_attribute]
    push dx
    call write_cells
    pop dx
.shown:
    clc
    ret
.line_ended:
    stc
    ret

; read_code: what follows a "~". A colour code or a marker takes no column, and a command runs where
; it stands; after "~{" the "{" is read next as an ordinary byte.
; In: SI = the byte after the "~". Out: SI past what was read; CF set when the tilde itself shows
; (doubled, or before a byte that opens no code). Clobbers AX, BX, CX; preserves DX.
read_code:
    mov al, [si]
    cmp al, TILDE
    je .escaped
    cmp al, '{'
    je .no_column
    cmp al, '/'
    je .command
    cmp al, '#'
    je .marker
    call hex_value
    jc .shows
    call parse_color_code
.no_column:
    clc
    ret
.marker:
    inc si                          ; "#" and the marker's name
    inc si
    clc
    ret
.command:
    inc si
    call run_embedded_command
    clc
    ret
.escaped:
    inc si
.shows:
    stc
    ret

; parse_color_code: two hexadecimal digits at SI become text_attribute.
; In: SI = the byte after a "~". Out: SI past the code, or unchanged when it is none.
; Clobbers AX, CX.
parse_color_code:
    mov al, [si]
    call hex_value
    jc .done
    mov ch, al
    mov al, [si + 1]
    call hex_value
    jc .done
    mov cl, 4
    shl ch, cl
    or al, ch
    mov [text_attribute], al
    inc si
    inc si
.done:
    ret

; hex_value: the value of a hexadecimal digit in either case; bytes from 80h on are never digits.
; In: AL = byte. Out: CF clear and AL = value for a digit; CF set otherwise. Clobbers AH.
hex_value:
    mov ah, al
    sub al, '0'
    cmp al, 10
    jb .digit
    mov al, ah
    or al, 0x20                     ; "A" to "F" fold onto "a" to "f"; nothing else lands there
    sub al, 'a'
    cmp al, 6
    jae .not_digit
    add al, 10
.digit:
    clc
    ret
.not_digit:
    stc
    ret
