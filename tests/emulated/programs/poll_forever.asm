; Reads the clock for ever: time passes to the tick limit, and on after the run has ended.
%include "program.inc"
.poll:  mov     ah, 00h
        int     1Ah
        jmp     .poll
end_program
