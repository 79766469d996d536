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
; line's CR, finds nothing. The test reads up to line_bound; a place found behind a CR of the line's
; own is not the line's, so it counts only when the line's first CR does not come before its end.
; Out: CF clear, AX = line, SI = end position when the test succeeds. Clobbers BX, CX.
test_line:
    push ax
    mov cx, bx
    call line_start
    push si                         ; the line's start
    xchg ax, bx                     ; its LineTable entry
    call line_bound
    test cx, cx
    jl .none
    add si, cx
    jc .none
    mov cx, bx
    sub cx, si
    jb .none
    call bp
    jc .none
    pop bx
    xchg bx, si
    call line_end
    xchg bx, si
    cmp cx, si
    jb .not_found                   ; the line ended before what was found
    pop ax
    ret                             ; CF clear from the compare
.none:
    pop si
.not_found:
    pop ax
    stc
    ret

; line_end: the address of the first CR from SI, or the end of the text when none comes first.
; In: SI. Out: CX. Clobbers nothing else.
line_end:
    push ax
    push di
    mov di, si
    mov cx, [line_table_address]
    sub cx, si
    jbe .text_end
    mov al, CR
    repne scasb
    jne .text_end
    dec di
    mov cx, di
    jmp .done
.text_end:
    mov cx, [line_table_address]
.done:
    pop di
    pop ax
    ret

section code_a

; fold_letter: a to z become capitals. In/Out: AL.
fold_letter:
    cmp al, 'a'
    jb .done
    cmp al, 'z'
    ja .done
    sub al, 0x20
.done:
    ret

; find_marker_in_line: the marker "~#" DL in the CX bytes from SI; "~~" is an escaped tilde. Each
; tilde is found by a string scan. Out: CF clear and SI just past the marker character; CF set for
; none. Clobbers AX, CX. Preserves DX, DI.
find_marker_in_line:
    push di
.scan:
    jcxz .none
    mov di, si
    mov al, TILDE
    repne scasb
    jne .none
    mov si, di
.tilde:
    jcxz .none
    lodsb
    dec cx
    cmp al, '#'
    jne .scan
    jcxz .none
    lodsb
    dec cx
    cmp al, dl
    je .found                       ; CF clear from the compare
    cmp al, TILDE
    je .tilde
    jmp .scan
.none:
    stc
.found:
    pop di
    ret

section code_c

; match_in_line: the stored pattern (length 0 is taken as 1) in the CX bytes from SI; letters a to z
; of the text fold to capitals. The places whose byte can start a match are found by next_start: a
; capital's either case, with bit 5 set in both; any other byte as it stands.
; Out: CF clear and SI just past the match; CF set for none. Clobbers AX, BX, CX, DX. Preserves DI.
match_in_line:
    push di
    call pattern_length
    sub cx, ax
    jb .none
    inc cx                          ; the places where the pattern fits
    mov di, si
    add di, cx                      ; one past the last of them
    mov bl, [search_pattern_buffer]
    xor dx, dx
    mov al, bl
    sub al, 'A'
    cmp al, 26
    jae .next
    or bl, 0x20
    mov dx, 0x2020
.next:
    call next_start
    jc .none
    push si
    call pattern_at
    pop ax
    je .found                       ; CF clear
    xchg ax, si
    inc si
    jmp .next
.none:
    stc
.found:
    pop di
    ret

; next_start: the first place from SI before DI whose byte, with the bits of DL set, is BL; two bytes
; are read at a time. In: DH = DL. Out: CF clear and SI = the place; CF set for none. Clobbers AX.
next_start:
    cmp si, di
    jae .none
.pair:
    lodsw
    or ax, dx
    cmp al, bl
    je .first
    cmp ah, bl
    je .second
    cmp si, di
    jb .pair
.none:
    stc
    ret
.first:
    dec si
.second:
    dec si
    cmp si, di
    cmc                             ; set when the place lies past the last
    ret

; pattern_at: whether the stored pattern stands at SI, letters a to z of the text folded to capitals.
; Out: ZF set, CF clear and SI past it when it does. Clobbers AX, CX. Preserves BX.
pattern_at:
    push bx
    call pattern_length
    xchg ax, cx
    mov bx, search_pattern_buffer
.byte:
    lodsb
    call fold_letter
    cmp al, [bx]
    jne .done
    inc bx
    loop .byte
    cmp al, al                      ; every byte agreed: ZF set, CF clear
.done:
    pop bx
    ret

section code_b

; line_bound: where the line test stops reading in the line from SI whose LineTable entry is at BX:
; the CR before the next line's start where one stands there (found by the LineTable, not read for),
; else the line's first CR or the text's end. Out: BX. Clobbers nothing else.
line_bound:
    mov bx, [bx + 2]
    dec bx
    dec bx
    cmp bx, si
    jb .first_cr
    cmp byte [bx], CR
    je .done
.first_cr:
    push cx
    call line_end
    mov bx, cx
    pop cx
.done:
    ret

; pattern_length: the stored pattern's length, 0 taken as 1. Out: AX.
pattern_length:
    mov ax, [search_pattern_length]
    cmp ax, 1
    adc ax, 0
    ret

scan_start      dw 0                ; the scan's start line
scan_last       dw 0                ; its last real line, N - 2

section code_c
