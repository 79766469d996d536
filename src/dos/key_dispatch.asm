; Key decoding: the scan-code table lookup, the function-key range, and the slot-to-action table.

section code_a

; read_command_key: waits for a key that maps to a slot. S and s flip direct_video on the way.
; Out: AL = slot (0 to 15), AH = marker character for slot 0. Clobbers BX, CX, DI.
read_command_key:
    xor ah, ah                      ; read_key
    int 0x16
    mov word [abandoned_drawings], 0
    cmp al, 'S'
    je .toggle
    cmp al, 's'
    je .toggle
    mov al, ah
    mov di, key_scan_table
    mov cx, key_scan_table_width
    repne scasb
    jne .function_key
    mov ax, di
    sub ax, key_scan_table          ; position + 1: the slot
    ret
.function_key:
    sub al, scan_f1
    cmp al, scan_f10 - scan_f1 + 1
    jae read_command_key
    inc al                          ; F1 to F9 name "1" to "9", F10 "0"
    cmp al, 10
    jne .digit
    xor al, al
.digit:
    add al, '0'
    mov ah, al
    mov al, marker_slot
    ret
.toggle:
    xor byte [direct_video], 1
    jmp read_command_key

; run_key_step: reads keys until one is allowed and runs its slot's action.
; Out: AL = loop entry (from the action). Clobbers every register but the segments.
run_key_step:
    call read_command_key
    cmp al, up_slot
    je .restricted
    mov byte [hide_text], 0
.restricted:
    cmp byte [restricted_keys], 0
    je .run
    cmp al, marker_slot
    je .run
    cmp al, quit_slot
    jne run_key_step
.run:
    mov bl, al
    xor bh, bh
    shl bx, 1
    mov al, ah
    jmp [action_table + bx]

section slots

; The action of each key slot, slot 0 first. Each takes AL = marker character (slot 0) and
; returns AL = loop entry.
    dw jump_to_marker, view_left, view_right, view_home, view_end, quit_viewer, page_up, page_down
    dw line_down, line_up, write_text, find_text, continue_search, go_to_line
    dw auto_scroll_forward, auto_scroll_backward

section code_a
