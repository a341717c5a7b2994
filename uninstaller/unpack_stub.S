/* The start of the packed uninstaller: it writes the program's code section out of its
   compressed form (the stream of cmake/bit_lz.py), then jumps to the program's own entry point
   with the registers and the stack as the system left them.

   The code section is loaded as zeros, writable and executable; this code and the stream lie
   behind the resources, in the last section. The 0xC0DE50xx numbers are placeholders for
   addresses that cmake/pack_pe.py fills in: the image is always loaded at its fixed base, as it
   carries no relocations. Only instructions of the 386 are used.

   Registers: esi the stream, edi the output, dl the control bits (a marker bit above those left),
   ebp the offset of the last copy, ecx a count. */
        .intel_syntax noprefix
        .text
        .globl  unpack_start
unpack_start:
        pushad
        cld
        mov     esi, 0xC0DE5001         /* the stream */
        mov     edi, 0xC0DE5002         /* the code section */
        mov     dl, 0x80                /* no control bits yet */
literal:
        movsb
next:
        cmp     edi, 0xC0DE5003         /* the end of the code */
        jae     done
        call    take_bit
        jnc     literal
        call    take_bit
        jc      copy                    /* the offset of the copy before */
        call    take_gamma              /* high + 2 */
        dec     ecx
        dec     ecx
        shl     ecx, 8
        mov     cl, [esi]
        inc     esi
        inc     ecx
        mov     ebp, ecx
copy:
        call    take_gamma              /* the length */
        push    esi
        mov     esi, edi
        sub     esi, ebp
        rep movsb
        pop     esi
        jmp     next
done:
        /* The code section is read-only again, as the linker made it: VirtualProtect, looked
           up through the program's own imports of GetModuleHandleA and GetProcAddress. A
           system that cannot protect the pages leaves them as they are. */
        mov     ebx, 0xC0DE5005         /* the names below */
        push    ebx
        call    [0xC0DE5006]            /* GetModuleHandleA("KERNEL32") */
        lea     ecx, [ebx + virtual_protect - kernel32]
        push    ecx
        push    eax
        call    [0xC0DE5007]            /* GetProcAddress(module, "VirtualProtect") */
        test    eax, eax
        jz      1f
        push    eax                     /* room for the old protection */
        push    esp
        push    0x20                    /* PAGE_EXECUTE_READ */
        push    0xC0DE5008              /* the size of the code section */
        push    0xC0DE5002
        call    eax
        pop     eax
1:      popad
        push    0xC0DE5004              /* the program's entry point */
        ret

/* The next control bit, in the carry flag. */
take_bit:
        add     dl, dl
        jnz     1f
        mov     dl, [esi]
        inc     esi
        adc     dl, dl
1:      ret

/* A gamma-coded number of at least 2, in ecx. */
take_gamma:
        xor     ecx, ecx
        inc     ecx
1:      call    take_bit
        adc     ecx, ecx
        call    take_bit
        jc      1b
        ret

kernel32:
        .asciz  "KERNEL32"
virtual_protect:
        .asciz  "VirtualProtect"
