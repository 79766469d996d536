; X{text}: the command interpreter that COMSPEC names runs the text on a cleared screen, then a key.

section code_e

longest_command_text equ 123        ; DOS passes 126 tail characters; "/C " takes three

; run_command: In SI = the byte after the X. Out: SI = where the drawing goes on.
; Without "{" next nothing starts: clobbers AX, BX only. Otherwise clobbers every register but
; the segments.
run_command:
    call release_memory
    mov word [command_tail], '/C'
    mov byte [command_tail + 2], ' '
    cmp si, [line_table_address]
    jae .done
    lodsb
    cmp al, '{'
    jne .done
    call write_command_tail
    push si
    call clear_command_screen
    cmp bp, longest_command_text
    ja .press_key
    call find_comspec
    jc .press_key
    call start_interpreter
.press_key:
    mov dx, press_key_message
    mov ah, 0x09
    int 0x21
    xor ah, ah
    int 0x16
    pop si
.done:
    ret

; release_memory: the memory block keeps the prefix and the image up to the end of the LineTable,
; in paragraphs; the rest is given back for the interpreter. Clobbers AX, BX.
release_memory:
    mov bx, [line_count]
    shl bx, 1
    add bx, [text_length]
    add bx, text_address + 15
    rcr bx, 1
    shr bx, 1
    shr bx, 1
    shr bx, 1
    mov ah, 0x4A                    ; resize_memory
    int 0x21
    ret

; write_command_tail: the braced text behind "/C " when it fits, then a CR and the tail's length;
; a longer text is not cut, so only "/C " stands.
; In: SI = the byte after the "{". Out: SI = where drawing goes on, BP = the text's length.
; Clobbers AX, BX, CX, DI.
write_command_tail:
    mov di, si
    xor cx, cx
    mov bx, 0xFFFF
    call copy_braced_text           ; AX = the text's length, SI = where drawing goes on
    push si
    mov si, di
    mov di, command_tail + 3
    mov bp, ax
    xor cx, cx
    cmp ax, longest_command_text
    ja .tail
    mov cx, ax
    rep movsb
.tail:
    mov byte [di], CR
    sub di, command_tail
    mov ax, di
    mov [command_tail_length], al
    pop si
    ret

; find_comspec: the value of COMSPEC in the environment block: an "=" within the block's first
; 255 bytes whose seven bytes before it are COMSPEC and start a string.
; Out: CF clear, AX = the block's segment and DX = the value's offset; CF set when there is none.
; Clobbers CX, SI, DI.
find_comspec:
    mov es, [psp_environment_segment]
    xor di, di
.byte:
    cmp byte [es:di], '='
    jne .next
    cmp di, comspec_name_end - comspec_name
    jb .next
    mov si, di
    sub si, comspec_name_end - comspec_name
    jz .name
    cmp byte [es:si - 1], 0
    jne .next
.name:
    push di
    mov di, si
    mov si, comspec_name
    mov cx, comspec_name_end - comspec_name
    repe cmpsb
    pop di
    je .found
.next:
    inc di
    cmp di, 255
    jb .byte
    push cs
    pop es
    stc
    ret
.found:
    mov ax, es
    lea dx, [di + 1]
    push cs
    pop es
    clc
    ret

; start_interpreter: the interpreter runs through the load-and-execute service with the stack
; position saved in the image and restored from it afterwards, since the service keeps no register.
; In: AX = the path's segment, DX = its offset. Clobbers every register but CS.
start_interpreter:
    mov [saved_stack_segment], ss
    mov [saved_stack_pointer], sp
    mov bx, exec_parameter_block
    mov ds, ax
    mov ax, 0x4B00
    int 0x21
    mov ss, [cs:saved_stack_segment]
    mov sp, [cs:saved_stack_pointer]
    push cs
    pop ds
    push cs
    pop es
    cld
    ret

comspec_name:
    db "COMSPEC"
comspec_name_end:

section code_b

; clear_command_screen: the whole screen cleared in 1Fh through the BIOS, the routed position at
; the top left corner, and the parameter block pointed at this segment. Clobbers AX, BX, CX, DX.
clear_command_screen:
    mov ax, 0x0700
    mov bh, command_screen_attribute
    xor cx, cx
    mov dx, (status_row << 8) | (columns - 1)
    int 0x10
    xor dx, dx
    call routed_set_cursor
    mov ax, cs
    mov [exec_parameter_block + 4], ax
    mov [exec_parameter_block + 8], ax
    mov [exec_parameter_block + 12], ax
    ret

section code_e
