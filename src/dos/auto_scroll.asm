; Timed automatic scrolling: a step per period of BIOS ticks, Ins and Del to change it, Space to pause.

section code_a

; auto_scroll_forward, auto_scroll_backward: the actions of slots 14 and 15, also run by the
; request checks (the second goes on into auto_scroll). Out: AL = loop entry. Clobbers every
; register but the segments.
auto_scroll_forward:
    mov al, 0
    jmp auto_scroll
auto_scroll_backward:
    mov al, 1

; auto_scroll: steps at a period of BIOS ticks until a key, another request, the first line
; (backward) or a drawing that gives itself up ends the run.
; In: AL = direction (0 forward, 1 backward). Out: AL = loop entry.
auto_scroll:
    mov word [tick_mask], 0xFFF8    ; 8 ticks at every start
    mov [auto_scroll_direction], al
.run:
    call check_scroll_keys
    jc .ended
    call wait_for_period
    cmp byte [auto_scroll_direction], 0
    jne .backward
    call step_forward
    jmp .stepped
.backward:
    cmp word [top_line], 0
    je .at_first_line
    call step_back
.stepped:
    mov al, [auto_scroll_request]
    test al, al
    jz .run
    mov ah, [auto_scroll_direction] ; the run's own request: 1 forward, FFh backward
    shl ah, 1
    neg ah
    inc ah
    cmp al, ah
    je .run
    mov al, entry_status
.ended:
    ret
.at_first_line:
    mov al, entry_checks
    ret

; check_scroll_keys: the keys that wait before a step. Ins halves the period, Del doubles it,
; Space pauses; any other key ends the run and stays waiting for the main loop.
; Out: CF clear to go on with the tick wait; CF set and AL = loop entry when the run ends.
; Clobbers AX, BX.
check_scroll_keys:
    mov ah, 0x01                    ; peek_key
    int 0x16
    jz .no_key
    cmp ah, scan_ins
    je .faster
    cmp ah, scan_del
    je .slower
    cmp al, ' '
    je pause_run
    jmp stop_by_key
.faster:
    call take_key
    mov ax, [tick_mask]
    cmp ax, 0xFFFF
    je check_scroll_keys
    neg ax                          ; the mask is minus the period: halve the period
    shr ax, 1
    jmp .new_period
.slower:
    call take_key
    mov ax, [tick_mask]
    cmp ax, 0xFF00
    je check_scroll_keys
    neg ax
    shl ax, 1
.new_period:
    neg ax
    mov [tick_mask], ax
    jmp check_scroll_keys
.no_key:
    clc
    ret

; pause_run: Space holds the run until the next key; Space again goes on, any other key ends the run
; and stays waiting. Out and clobbers: as check_scroll_keys.
pause_run:
    call take_key
.paused:
    mov ah, 0x01
    int 0x16
    jz .paused
    cmp al, ' '
    jne stop_by_key
    call take_key
    clc
    ret

; stop_by_key: a key ends the run; it stays waiting. Out: CF set, AL = entry_status.
stop_by_key:
    mov byte [auto_scroll_request], 0
    mov al, entry_status
    stc
    ret

; take_key: removes the waiting key. Out: AX = scan code and character.
take_key:
    xor ah, ah
    int 0x16
    ret

; wait_for_period: until the tick count crosses the next multiple of the period, or its high word
; changes. Clobbers AX, BX, CX, DX, SI, DI.
wait_for_period:
    mov bx, [tick_mask]
    xor ah, ah                      ; read_ticks: CX high, DX low
    int 0x1A
    mov si, cx
    and dx, bx
    mov di, dx
.poll:
    xor ah, ah
    int 0x1A
    cmp cx, si
    jne .done
    and dx, bx
    cmp dx, di
    je .poll
.done:
    ret
