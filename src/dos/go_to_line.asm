; The N key: read a line number from its field and make that line the top line.

section code_d

; go_to_line: line n of the status bar's count (1 first) goes on top; 0 counts as 1 and N, the end
; of the text, is allowed. Out: AL = entry_redraw. Clobbers every register but the segments.
go_to_line:
    mov si, line_number_prompt
    mov di, line_number_field
    mov dl, 19
    call ask_on_status_row
    jc .done
    call read_line_number
    jc .done
    cmp ax, [line_count]
    jg .done
    dec ax
    jns .set
    xor ax, ax
.set:
    mov [top_line], ax
.done:
    mov al, entry_redraw
    ret

; read_line_number: up to three leading spaces, then digits up to position 3; a space or zero
; byte after a digit ends the number, and whatever follows it is ignored. Anything else refuses.
; Out: CF clear and AX = n; CF set when refused. Clobbers BX, CX, DX.
read_line_number:
    mov bx, line_number_field_buffer
.leading:
    cmp bx, line_number_field_buffer + 3
    je .first_digit
    cmp byte [bx], ' '
    jne .first_digit
    inc bx
    jmp .leading
.first_digit:
    call digit_at
    jc .done
    xor ax, ax
.digit:
    cmp bx, line_number_field_buffer + 4
    je .number
    call digit_at
    jc .ending
    mov dx, 10
    mul dx
    add ax, cx
    inc bx
    jmp .digit
.ending:
    cmp byte [bx], ' '
    je .number
    cmp byte [bx], 0
    je .number
    stc
    ret
.number:
    clc
.done:
    ret

; digit_at: In BX = a byte. Out: CF clear and CX = its value for "0" to "9"; CF set otherwise.
digit_at:
    mov cl, [bx]
    sub cl, '0'
    cmp cl, 10
    cmc
    mov ch, 0
    ret
