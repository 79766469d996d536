; The T key: the whole stored text, byte for byte, to the file or printer device the user names.

section code_d

; write_text: asks for a name on the cleared text window, writes the text through the DOS file
; services and says so on row 24 when that fails. Out: AL = entry_redraw.
; Clobbers every register but the segments.
write_text:
    call clear_text_window
    mov dx, 0x0200
    call bios_set_cursor
    mov dx, write_prompt
    mov ah, 0x09
    int 0x21
    mov di, file_name_field
    call clear_past_drawn_contents
    call edit_field
    cmp al, char_enter
    jne .done
    mov dx, file_name_field_buffer
    call write_named_file
    jnc .done
    call report_write_failure
.done:
    mov al, entry_redraw
    ret

; clear_past_drawn_contents: the path is what the prompt shows, so the bytes behind the drawn
; contents (from the first zero byte or CR, or from the M-th cell) up to the terminator become zero.
; In: DI = the InputField. Clobbers AX, BX, CX.
clear_past_drawn_contents:
    call field_capacity
    lea bx, [di + 1]
.drawn:
    jcxz .clear
    mov al, [bx]
    test al, al
    jz .clear
    cmp al, CR
    je .clear
    inc bx
    dec cx
    jmp .drawn
.clear:
    inc cx                          ; the terminator too
    push di
    mov di, bx
    xor al, al
    rep stosb
    pop di
    ret

; write_named_file: the named file created (or emptied), else opened and, after the text, cut at
; its end with a write of 0 bytes; then closed. In: DX = path.
; Out: CF set when the create and the open failed, or a write was short or failed, or the close failed.
; Clobbers AX, BX, CX, DX, SI, DI.
write_named_file:
    xor si, si                      ; 1: opened through the fallback
    mov ah, 0x3C
    xor cx, cx
    int 0x21
    jnc .write
    mov ax, 0x3D02
    int 0x21
    jc .done
    inc si
.write:
    mov bx, ax
    xor di, di                      ; 1: something failed
    mov cx, [text_length]
    mov dx, text_address
    mov ah, 0x40
    int 0x21
    jc .write_failed
    cmp ax, [text_length]
    je .cut
.write_failed:
    mov di, 1
.cut:
    test si, si
    jz .close
    xor cx, cx
    mov ah, 0x40
    int 0x21
    jnc .close
    mov di, 1
.close:
    mov ah, 0x3E
    int 0x21
    jnc .checked
    mov di, 1
.checked:
    cmp di, 1
    cmc
.done:
    ret

; report_write_failure: the message on row 24 in the status bar's attribute until a key; the key
; is taken for the message only. Clobbers AX, BX, CX, DX, SI.
report_write_failure:
    mov bh, bar_attribute
    call clear_status_row
    mov dx, status_row << 8
    call bios_set_cursor
    mov si, write_failure_text
    mov cx, write_failure_text_end - write_failure_text
    call write_teletype_text
    jmp take_key

write_failure_text:
    db "The text could not be written. Press a key.", 0
write_failure_text_end:
