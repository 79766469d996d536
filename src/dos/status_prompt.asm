; The prompts of F and N: prompt text and field on the status row, straight through the BIOS.

section code_c

; ask_on_status_row: the prompt text from row 24, column 0, then the field from DL.
; In: SI = the prompt's 81 bytes, DI = the InputField, DL = the field's column.
; Out: CF clear when the edit ended with Enter and the field is not empty.
; Clobbers AX, BX, CX, DX, SI, BP. Preserves DI.
ask_on_status_row:
    push dx
    mov dx, status_row << 8
    call bios_set_cursor
    mov cx, line_number_prompt_width
    call write_teletype_text
    pop dx
    mov dh, status_row
    call bios_set_cursor
    call edit_field
    cmp al, char_enter
    jne .refused
    cmp byte [di + 1], 0
    je .refused
    clc
    ret
.refused:
    stc
    ret

; write_teletype_text: the bytes at SI up to a zero byte, at most CX of them, through the BIOS
; teletype, which keeps each cell's attribute. Clobbers AX, BX, CX, SI.
write_teletype_text:
    lodsb
    test al, al
    jz .done
    mov ah, 0x0E
    xor bh, bh
    int 0x10
    loop write_teletype_text
.done:
    ret
