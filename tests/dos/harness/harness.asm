; The DOSBox tier's harness: runs DOC.EXE through EXEC with the keys of KEYS.BIN fed through the BIOS
; keyboard and timer services in the headless player's virtual time, and writes the text screen to
; SCREENS.BIN at every blocking key read and at the end of the run.
;
; KEYS.BIN: the video mode to run in (byte), key count (word), script end (dword), tick limit
; (dword), then per key its due tick (dword), scan code and character (bytes), in script order.
; SCREENS.BIN: records of 8 bytes and the 4,000 bytes of video memory: kind ("F" a frame, "E" the
; end), cursor row, cursor column, end reason (0 exit, 1 blocked, 2 ticks), tick count (dword).
;
; Time passes as the player lets it: a blocking read on an empty buffer jumps to the next key's due
; time, a key check that finds none and a tick read each cost one tick; due keys enter a 15-key
; buffer in script order while it has room. At the end every key read gets Esc.
cpu 8086
org 0100h

key_limit       equ 1000
key_bytes       equ 6
buffer_keys     equ 15
screen_bytes    equ 4000
header_bytes    equ 8
esc_key         equ 011Bh
blank_cell      equ 0720h           ; a space in light grey on black
zero_flag       equ 0040h

frame_record    equ 'F'
end_record      equ 'E'
end_exit        equ 0
end_blocked     equ 1
end_ticks       equ 2

; push_registers R, ...: pushes the registers in the order named; pop_registers with the same list
; pops them in the reverse order, so that a service names what it keeps for its caller once a side.
%macro push_registers 1-*
%rep %0
        push    %1
%rotate 1
%endrep
%endmacro

%macro pop_registers 1-*
%rep %0
%rotate -1
        pop     %1
%endrep
%endmacro

start:
        mov     sp, stack_top
        mov     ah, 4Ah                 ; keep only the harness's own memory (ES: the prefix)
        mov     bx, (program_end - $$ + 0100h + 15) / 16
        int     21h
        call    read_script
        jc      failed
        mov     ah, 3Ch                 ; SCREENS.BIN, kept open for the whole run
        xor     cx, cx
        mov     dx, screens_name
        int     21h
        jc      failed
        mov     [screens_handle], ax
        call    clear_screen
        call    hook_services
        call    deliver_due             ; keys due at tick 0
        call    run_document
        call    unhook_services
        cmp     byte [ended], 0
        jne     .close
        mov     al, end_exit
        call    end_run
.close: mov     bx, [screens_handle]
        mov     ah, 3Eh
        int     21h
        mov     ax, 4C00h
        int     21h
failed: mov     ax, 4C01h
        int     21h

; read_script: KEYS.BIN into `script`. CF set when it cannot be read. Clobbers AX, BX, CX, DX.
read_script:
        mov     ax, 3D00h
        mov     dx, keys_name
        int     21h
        jc      .done
        mov     bx, ax
        mov     ah, 3Fh
        mov     cx, script_end - script
        mov     dx, script
        int     21h
        pushf
        mov     ah, 3Eh
        int     21h
        popf
.done:  ret

; clear_screen: the script's video mode set when the BIOS is in another, video memory blank in 07h
; and the cursor at the top left, as the virtual PC starts; sets `video_segment` for the mode.
; Clobbers AX, BX, CX, DX, DI, ES.
clear_screen:
        mov     ah, 0Fh
        int     10h
        cmp     al, [video_mode]
        je      .set
        mov     ah, 00h
        mov     al, [video_mode]
        int     10h
.set:   mov     word [video_segment], 0B800h
        cmp     al, 7
        jne     .zero
        mov     word [video_segment], 0B000h
.zero:  mov     es, [video_segment]
        xor     di, di
        mov     ax, blank_cell
        mov     cx, screen_bytes / 2
        cld
        rep     stosw
        mov     ah, 02h
        xor     bx, bx
        xor     dx, dx
        int     10h
        push    cs
        pop     es
        ret

; hook_services / unhook_services: INT 16h and INT 1Ah to this harness and back. Clobber AX, BX, DX, ES.
hook_services:
        mov     ax, 3516h
        int     21h
        mov     [old_keyboard], bx
        mov     [old_keyboard + 2], es
        mov     ax, 351Ah
        int     21h
        mov     [old_timer], bx
        mov     [old_timer + 2], es
        mov     ax, 2516h
        mov     dx, keyboard_service
        int     21h
        mov     ax, 251Ah
        mov     dx, timer_service
        int     21h
        push    cs
        pop     es
        ret

unhook_services:
        push    ds
        mov     ax, 2516h
        lds     dx, [old_keyboard]
        int     21h
        pop     ds
        push    ds
        mov     ax, 251Ah
        lds     dx, [old_timer]
        int     21h
        pop     ds
        ret

; run_document: DOC.EXE through EXEC, with an empty command tail; the registers are set up again
; afterwards, since EXEC keeps none of them. Clobbers everything but CS, DS, ES, SS and SP.
run_document:
        mov     [exec_block + 4], cs
        mov     [exec_block + 8], cs
        mov     [exec_block + 12], cs
        mov     ax, 4B00h
        mov     dx, document_name
        mov     bx, exec_block
        int     21h
        cli
        mov     ax, cs
        mov     ss, ax
        mov     sp, stack_top - 2       ; this routine's return address is still there
        sti
        mov     ds, ax
        mov     es, ax
        ret

; keyboard_service: INT 16h. AH 00h reads a key, 01h checks for one (ZF set: none); every other
; service goes to the BIOS.
keyboard_service:
        cmp     ah, 00h
        je      .serve
        cmp     ah, 01h
        je      .serve
        jmp     far [cs:old_keyboard]
.serve: push    bp
        mov     bp, sp                  ; BP + 6: the caller's flags
        push_registers bx, cx, dx, si, di, ds, es
        push    cs
        pop     ds
        cmp     ah, 01h
        je      .check
        call    read_key
        jmp     .done
.check: call    check_key
        jc      .none
        and     word [bp + 6], ~zero_flag
        jmp     .done
.none:  or      word [bp + 6], zero_flag
.done:  pop_registers bx, cx, dx, si, di, ds, es
        pop     bp
        iret

; timer_service: INT 1Ah. AH 00h gives the tick count in CX:DX (AL 0), then lets one tick pass;
; every other service goes to the BIOS.
timer_service:
        cmp     ah, 00h
        je      .read
        jmp     far [cs:old_timer]
.read:  push_registers bx, si, di, ds, es
        push    cs
        pop     ds
        push    word [ticks + 2]
        push    word [ticks]
        call    time_passes
        pop     dx
        pop     cx
        xor     al, al
        pop_registers bx, si, di, ds, es
        iret

; read_key: the blocking read. AX: scan code and character. Clobbers BX, CX, DX, SI, DI, ES.
read_key:
        cmp     byte [ended], 0
        jne     .esc
        mov     al, frame_record
        call    write_screen
        call    deliver_due
.wait:  cmp     byte [key_count], 0
        jne     take_key
        cmp     byte [ended], 0
        jne     .esc
        call    await_key
        jmp     .wait
.esc:   mov     ax, esc_key
        ret

; check_key: the check. CF clear and AX the oldest key when one waits (it stays); CF set and AX kept
; when none does, after a tick has passed. Clobbers BX, CX, DX, SI, DI, ES.
check_key:
        cmp     byte [ended], 0
        jne     .esc
        cmp     byte [key_count], 0
        je      .none
        mov     bl, [key_first]
        xor     bh, bh
        shl     bx, 1
        mov     ax, [buffer + bx]
        clc
        ret
.esc:   mov     ax, esc_key
        clc
        ret
.none:  push    ax
        call    time_passes
        pop     ax
        stc
        ret

; take_key: AX the oldest key, removed from the buffer. Clobbers BX.
take_key:
        mov     bl, [key_first]
        xor     bh, bh
        shl     bx, 1
        mov     ax, [buffer + bx]
        inc     byte [key_first]
        cmp     byte [key_first], buffer_keys
        jb      .taken
        mov     byte [key_first], 0
.taken: dec     byte [key_count]
        ret

; await_key: the buffer is empty. Time jumps to the next key's due time, unless the script is done
; ("blocked") or the jump would reach the tick limit ("ticks"). Clobbers AX, BX, CX, DX, SI, DI, ES.
await_key:
        call    next_due                ; CF: no key left; else DX:AX its due time
        jnc     .due
        mov     al, end_blocked
        jmp     end_run
.due:   cmp     dx, [max_ticks + 2]
        jb      .early
        ja      .late
        cmp     ax, [max_ticks]
        jb      .early
.late:  mov     ax, [max_ticks]
        mov     dx, [max_ticks + 2]
        mov     [ticks], ax
        mov     [ticks + 2], dx
        mov     al, end_ticks
        jmp     end_run
.early: cmp     dx, [ticks + 2]
        jb      deliver_due
        ja      .jump
        cmp     ax, [ticks]
        jbe     deliver_due
.jump:  mov     [ticks], ax
        mov     [ticks + 2], dx
        jmp     deliver_due

; time_passes: one tick on; after the end nothing else. The run ends ("ticks") at the tick limit, or
; when every key is taken and the count has passed the script's end. Clobbers AX, BX, CX, DX, SI, DI, ES.
time_passes:
        add     word [ticks], 1
        adc     word [ticks + 2], 0
        cmp     byte [ended], 0
        jne     .done
        call    deliver_due
        mov     ax, [ticks]
        mov     dx, [ticks + 2]
        cmp     dx, [max_ticks + 2]
        ja      .over
        jb      .script
        cmp     ax, [max_ticks]
        jae     .over
.script:
        mov     si, [next_key]
        cmp     si, [key_total]
        jb      .done
        cmp     byte [key_count], 0
        jne     .done
        cmp     dx, [script_end_tick + 2]
        ja      .over
        jb      .done
        cmp     ax, [script_end_tick]
        jbe     .done
.over:  mov     al, end_ticks
        jmp     end_run
.done:  ret

; next_due: CF set when every key has entered the buffer; else CF clear, DX:AX the next key's due
; time and SI its record. Clobbers nothing else.
next_due:
        mov     si, [next_key]
        cmp     si, [key_total]
        jb      .some
        stc
        ret
.some:  mov     ax, key_bytes
        push    dx
        mul     si
        pop     dx
        mov     si, ax
        add     si, keys
        mov     ax, [si]
        mov     dx, [si + 2]
        clc
        ret

; deliver_due: due keys enter the buffer in script order while it has room. Clobbers AX, BX, DX, SI.
deliver_due:
        cmp     byte [key_count], buffer_keys
        je      .done
        call    next_due
        jc      .done
        cmp     dx, [ticks + 2]
        ja      .done
        jb      .push
        cmp     ax, [ticks]
        ja      .done
.push:  mov     al, [key_first]
        add     al, [key_count]
        cmp     al, buffer_keys
        jb      .slot
        sub     al, buffer_keys
.slot:  xor     ah, ah
        mov     bx, ax
        shl     bx, 1
        mov     ax, [si + 4]            ; character, then scan code
        xchg    al, ah
        mov     [buffer + bx], ax
        inc     byte [key_count]
        inc     word [next_key]
        jmp     deliver_due
.done:  ret

; end_run: AL the end reason. The end record is written; from now on every read gets Esc.
; Clobbers AX, BX, CX, DX.
end_run:
        mov     [end_reason], al
        mov     al, end_record
        call    write_screen
        mov     byte [ended], 1
        ret

; write_screen: AL the record kind. Writes the header and video memory to SCREENS.BIN.
; Clobbers AX, BX, CX, DX.
write_screen:
        mov     [record_kind], al
        mov     ah, 03h                 ; the cursor of page 0, from the BIOS
        xor     bh, bh
        int     10h
        mov     [record_row], dh
        mov     [record_column], dl
        mov     al, [end_reason]
        mov     [record_reason], al
        mov     ax, [ticks]
        mov     [record_ticks], ax
        mov     ax, [ticks + 2]
        mov     [record_ticks + 2], ax
        mov     bx, [screens_handle]
        mov     ah, 40h
        mov     cx, header_bytes
        mov     dx, record_kind
        int     21h
        push    ds
        mov     ah, 40h
        mov     cx, screen_bytes
        xor     dx, dx
        mov     ds, [cs:video_segment]
        int     21h
        pop     ds
        ret

keys_name       db "KEYS.BIN", 0
screens_name    db "SCREENS.BIN", 0
document_name   db "DOC.EXE", 0
empty_tail      db 0, 0Dh
exec_block      dw 0, empty_tail, 0, 005Ch, 0, 006Ch, 0

old_keyboard    dd 0
old_timer       dd 0
screens_handle  dw 0
video_segment   dw 0B800h
ticks           dd 0
next_key        dw 0
key_first       db 0
key_count       db 0
ended           db 0
end_reason      db end_exit
buffer          times buffer_keys dw 0

record_kind     db 0
record_row      db 0
record_column   db 0
record_reason   db 0
record_ticks    dd 0

script:
video_mode      db 3
key_total       dw 0
script_end_tick dd 0
max_ticks       dd 0
keys            times key_limit * key_bytes db 0
script_end:

                times 512 db 0
stack_top:
program_end:
