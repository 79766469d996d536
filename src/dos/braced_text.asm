; Braced texts after a command letter: where they end, and bounded copies of them into fixed fields.

section code_a

; copy_braced_text: reads the text after an opening "{" up to the first "}" or CR, which is taken
; with it, or up to a bound with nothing further taken, and never past the end of the text.
; At most CX bytes of it are copied to DI; the rest is taken and dropped. With CX = 0 it only finds
; the text's end, as scan_braced_text does in the C++ viewer.
; In: SI = the byte after the "{", DI = destination, CX = room, BX = bound (FFFFh: none).
; Out: SI = where reading goes on, DI past the copied bytes, AX = the text's length.
; Clobbers BX, CX. Preserves DX.
copy_braced_text:
    push dx
    xor ax, ax
.byte:
    cmp si, [line_table_address]
    jae .done
    cmp ax, bx
    jae .done
    mov dl, [si]
    inc si
    cmp dl, '}'
    je .done
    cmp dl, CR
    je .done
    inc ax
    jcxz .byte
    mov [di], dl
    inc di
    dec cx
    jmp .byte
.done:
    pop dx
    ret

; braced_argument: where reading goes on behind the argument of a command letter when nothing of
; it is used: behind its braced text, or behind the one byte that stands there in place of a "{".
; In: SI = the byte after the letter, BX = bound. Out: SI.
; Clobbers AX, BX, CX. Preserves DX, DI.
braced_argument:
    cmp si, [line_table_address]
    jae .done
    lodsb
    cmp al, '{'
    jne .done
    xor cx, cx
    jmp copy_braced_text
.done:
    ret
