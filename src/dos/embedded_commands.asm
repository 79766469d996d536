; The command interpreter: the command letter after "~/" looked up in the tables of commands.

section code_a

; run_embedded_command: runs the command whose letter stands at SI. Returns only when the drawing
; goes on; the output position is then again where the "~" stands.
; In: SI = the command letter, DH = render row, DL = the column of the "~".
; Out: SI = the position behind the command. Clobbers AX, BX, CX; preserves DX, DI, BP.
run_embedded_command:
    cmp si, [line_table_address]
    jae .done                       ; the text has ended: nothing to take
    lodsb
    mov bx, flag_commands
.flag:
    cmp al, [bx]
    je .set_flag
    add bx, 4
    cmp bx, flag_commands_end
    jb .flag
.acting:
    cmp al, [bx]
    je .run
    add bx, 3
    cmp bx, acting_commands_end
    jb .acting
    cmp al, '0'
    jb .done
    cmp al, '9'
    ja .done
    jmp marker_command
.set_flag:
    mov cl, [bx + 3]
    mov bx, [bx + 1]
    mov [bx], cl
.done:
    ret
.run:
    jmp [bx + 1]

section code_b

; Commands that only set one flag or request: letter, field, value.
flag_commands:
    db 'S'
    dw auto_scroll_request
    db request_forward
    db 'B'
    dw auto_scroll_request
    db request_backward
    db 'Q'
    dw quit_pending
    db 0xFF
    db 'O'
    dw hide_text
    db 0xFF
    db 'N'
    dw hide_text
    db 0
    db 'P'
    dw restricted_keys
    db 1
    db 'R'
    dw restricted_keys
    db 0
flag_commands_end:

; Commands that act: letter, handler. A handler takes AL = letter, SI = the byte after it and DX as
; run_embedded_command has it, and returns SI = where drawing goes on (only when it does).
acting_commands:
    db 'U'
    dw scroll_back_command
    db 'D'
    dw scroll_forward_command
    db 'T'
    dw top_command
    db 'Z'
    dw home_request_command
    db 'W'
    dw wait_command
    db 'H'
    dw title_command
    db 'F'
    dw key_help_command
    db 'X'
    dw run_command_command
    db '{'
    dw search_command
acting_commands_end:

section code_a
