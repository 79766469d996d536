; Start-up, the main loop over its four entries with the request checks, and the exit.

section code_a

; start_viewer: checks the video mode, picks the video buffer and status port, and runs the main
; loop from the leading-colour step of home. Does not return.
; In: nothing (called by the entry stub).
start_viewer:
    mov ah, 0x0F                    ; get_video_mode
    int 0x10
    cmp al, 7
    je .accepted                    ; monochrome: the stored segment and port stay
    mov word [video_segment], 0xB800
    mov word [crt_status_port], 0x03DA
    cmp al, 2
    je .accepted
    cmp al, 3
    je .accepted
    mov dx, wrong_mode_message
    mov ah, 0x09
    int 0x21
    mov ax, 0x4C00
    int 0x21
.accepted:
    mov word [top_line], 0
    call apply_leading_colour
    mov al, entry_redraw
    jmp continue_loop_at

; apply_leading_colour: a text that opens with a colour code starts in its attribute.
; In: nothing. Clobbers AX, CX.
apply_leading_colour:
    cmp byte [text_address], TILDE
    jne .done
    push si
    mov si, text_address + 1
    call parse_color_code
    pop si
.done:
    ret

; continue_loop_at: goes on in the main loop at an entry, with the stack back at the loop's level.
; Used for every action's result, and by abandon_drawing (repeat_guard.asm) for a drawing given up
; at any depth.
; In: AL = loop entry. Does not return.
continue_loop_at:
    mov sp, loop_stack
    xor ah, ah
    mov bx, ax
    jmp [loop_entries + bx]

; The main loop's four entries, run in this order, each going on into the next; each action names
; where the loop goes on. Entered only through continue_loop_at, with the stack at the loop's level.
loop_home:
    xor ax, ax
    mov [column_offset], ax
    mov [top_line], ax
    call apply_leading_colour
loop_redraw:
    call clear_text_window
    call redraw_page                ; returns only when the page was drawn to its end
    mov byte [repeat_guard], 0
loop_status:
    call update_status_numbers
loop_checks:
    call run_request_checks
    jmp continue_loop_at

; run_request_checks: the requests a drawing left behind, in their order; the first that applies
; decides. Otherwise one key is read and its slot's action runs.
; Out: AL = loop entry. Clobbers every register but the segments.
run_request_checks:
    cmp byte [quit_pending], 0
    jne .quit
    mov al, [pending_marker]
    test al, al
    jz .search
    call drop_scroll_request
    mov [pending_marker], ah        ; AH = 0
    jmp jump_to_marker
.search:
    cmp byte [pending_search], 0
    je .scroll
    call drop_scroll_request
    mov [pending_search], ah
    jmp search_stored_pattern
.scroll:
    mov al, [auto_scroll_request]
    cmp al, request_forward
    je auto_scroll_forward
    cmp al, request_backward
    je auto_scroll_backward
    cmp al, request_home
    jne run_key_step
    mov byte [auto_scroll_request], 0
    mov al, entry_home
    ret
.quit:
    mov al, entry_quit
    ret

; drop_scroll_request: a marker jump or stored search made at the checks drops auto-scroll.
; Out: AH = 0. Clobbers nothing else.
drop_scroll_request:
    xor ah, ah
    mov [auto_scroll_request], ah
    ret

; quit_viewer: row 24 blanked in 17h through the BIOS, the routed position at row 23, column 0,
; and the program ends with exit code 0. Does not return.
quit_viewer:
    mov bh, quit_row_attribute
    call clear_status_row
    mov dx, 0x1700
    call routed_set_cursor
    mov ax, 0x4C00
    int 0x21

section code_b

loop_entries:
    dw loop_home, loop_redraw, loop_status, loop_checks, quit_viewer

section code_a
