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
; Used for every action's result, and by abandon_drawing for a drawing given up at any depth.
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

; abandon_callers: a command that gives up the drawing it was met in calls this first. It adds the
; view the command starts at to the run of nested commands (see abandon_drawing), puts the stack
; back at the main loop's level and returns to the command, which goes on from there: sound, since
; every routine between the loop and the command would only hand the outcome on. This also keeps
; commands that draw lines holding commands of their own (D after D) from growing the stack.
; In: nothing. Clobbers AX, BX, CX.
abandon_callers:
    mov ax, [top_line]
    mov cx, [column_offset]
    cmp byte [chain_active], 0
    jne .extend
    mov byte [chain_active], 1
    mov [chain_column], cx
    mov [chain_lowest], ax
    mov [chain_highest], ax
.extend:
    cmp ax, [chain_lowest]
    jge .below_highest
    mov [chain_lowest], ax
.below_highest:
    cmp ax, [chain_highest]
    jle .reset
    mov [chain_highest], ax
.reset:
    pop bx
    mov sp, loop_stack
    jmp bx

; abandon_drawing: ends a run of nested commands with its outcome. When the loop will draw a view
; that one of them started at, the next pass lets view commands rest (the repeat guard). The views
; the nested commands started at are one line apart in turn, so they fill the range from
; chain_lowest to chain_highest at chain_column. A quit sets no guard.
; In: AL = entry_redraw, entry_home or entry_quit. Does not return.
abandon_drawing:
    cmp al, entry_quit
    je .go_on
    xor bx, bx                      ; home draws line 0, column 0
    xor cx, cx
    cmp al, entry_home
    je .compare
    mov bx, [top_line]
    mov cx, [column_offset]
.compare:
    cmp byte [chain_active], 0
    je .go_on
    cmp cx, [chain_column]
    jne .go_on
    cmp bx, [chain_lowest]
    jl .go_on
    cmp bx, [chain_highest]
    jg .go_on
    mov byte [repeat_guard], 1
.go_on:
    mov byte [chain_active], 0
    jmp continue_loop_at

section code_b

loop_entries:
    dw loop_home, loop_redraw, loop_status, loop_checks, quit_viewer

; The run of nested commands that give up one drawing (abandon_callers).
chain_active    db 0
chain_column    dw 0
chain_lowest    dw 0
chain_highest   dw 0

section code_a
