; The two-pass line scan shared by search and marker jumps, and the two line tests it runs.

section code_c

; scan_lines: tests line s from its byte b, then every later real line, then wraps to line 0 and
; tests up to line s again, each from its first byte. A start byte past the start line's CR finds
; nothing in the first pass, so a place in the next line never counts for it.
; In: AX = s, BX = b, BP = the line test, DL = marker character (for the marker test).
; Out: CF clear, AX = the line and SI = the test's end position when found; CF set otherwise.
; Clobbers BX, CX, DI.
scan_lines:
    mov [scan_start], ax
    mov cx, [line_count]
    dec cx
    dec cx
    mov [scan_last], cx
    test ax, ax
    jl .later_lines
    cmp ax, cx
    jg .later_lines
    call test_line
    jnc .found
.later_lines:
    mov di, [scan_start]
    inc di
    test di, di
    jge .later
    xor di, di
.later:
    cmp di, [scan_last]
    jg .wrap
    call test_whole_line
    jnc .found
    inc di
    jmp .later
.wrap:
    xor di, di
.wrapped:
    cmp di, [scan_last]
    jg .none
    cmp di, [scan_start]
    jg .none
    call test_whole_line
    jnc .found
    inc di
    jmp .wrapped
.none:
    stc
.found:
    ret

; test_whole_line: line DI from its first byte (it goes on into test_line). Out and clobbers as test_line.
test_whole_line:
    mov ax, di
    xor bx, bx

; test_line: runs the line test on line AX from its byte BX; a negative start, or one past the
; line's CR, finds nothing. Out: CF clear, AX = line, SI = end position when the test succeeds.
; Clobbers BX, CX.
test_line:
    push ax
    call line_start
    test bx, bx
    jz .test
    jl .none
    call line_end
    add si, bx
    jc .none
    cmp si, cx
    ja .none
.test:
    call bp
    pop ax
    ret
.none:
    pop ax
    stc
    ret

; line_end: the address of the line's first CR, or the end of the text when none comes first.
; In: SI = the line's start. Out: CX. Clobbers nothing else.
line_end:
    mov cx, si
.byte:
    cmp cx, [line_table_address]
    jae .text_end
    xchg bx, cx
    cmp byte [bx], CR
    xchg bx, cx
    je .done
    inc cx
    jmp .byte
.text_end:
    mov cx, [line_table_address]
.done:
    ret

; next_line_byte: the byte at SI unless the line or the text ends there.
; Out: CF clear and AL = the byte, SI past it; CF set at the line's CR (taken) or the text's end.
next_line_byte:
    cmp si, [line_table_address]
    jae .ended
    lodsb
    cmp al, CR
    je .ended
    clc
    ret
.ended:
    stc
    ret

; match_in_line: the line from SI against the stored pattern (length 0 is taken as 1); letters
; a to z of the text fold to capitals. Out: CF clear and SI just past the match; CF set for none.
; Clobbers AX, BX, CX. Preserves DX, DI.
match_in_line:
    mov cx, [search_pattern_length]
    cmp cx, 1
    adc cx, 0
.start:
    call next_line_byte
    jc .none
    call fold_letter
    cmp al, [search_pattern_buffer]
    jne .start
    push si
    push cx
    mov bx, search_pattern_buffer + 1
.rest:
    dec cx
    jz .match
    call next_line_byte
    jc .line_ends                   ; no later start can fit before the line's end either
    call fold_letter
    cmp al, [bx]
    jne .differs
    inc bx
    jmp .rest
.differs:
    pop cx
    pop si
    jmp .start
.match:
    pop cx
    pop ax
    clc
    ret
.line_ends:
    pop cx
    pop si
.none:
    stc
    ret

; fold_letter: a to z become capitals. In/Out: AL.
fold_letter:
    cmp al, 'a'
    jb .done
    cmp al, 'z'
    ja .done
    sub al, 0x20
.done:
    ret

; find_marker_in_line: the marker "~#" DL from SI to the line's end; "~~" is an escaped tilde.
; Out: CF clear and SI just past the marker character; CF set for none. Clobbers AX.
find_marker_in_line:
    call next_line_byte
    jc .done
    cmp al, TILDE
    jne find_marker_in_line
.tilde:
    call next_line_byte
    jc .done
    cmp al, '#'
    jne find_marker_in_line
    call next_line_byte
    jc .done
    cmp al, dl
    je .done                        ; CF clear from the compare
    cmp al, TILDE
    je .tilde
    jmp find_marker_in_line
.done:
    ret

section code_b

scan_start      dw 0                ; the scan's start line
scan_last       dw 0                ; its last real line, N - 2

section code_c
