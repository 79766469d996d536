; W: wait for a key, after dropping every key typed ahead; Esc quits.

section code_b

; wait_command: In SI = the byte after the letter. Out: SI unchanged, when the key was not Esc;
; after Esc the drawing ends in the quit. Clobbers AX; preserves DX, DI, BP.
wait_command:
    mov ah, 0x01                    ; peek_key
    int 0x16
    jz .wait
    call take_key
    jmp wait_command
.wait:
    call take_key
    mov word [abandoned_drawings], 0   ; a page that waits here repeats only while keys come
    cmp al, char_esc
    jne .done
    mov al, entry_quit
    jmp abandon_drawing
.done:
    ret
