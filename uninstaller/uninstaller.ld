/* The uninstaller's sections: three in place of seven, so that the headers fit in 512 bytes
   and the file carries less padding to its 512-byte file alignment. Sections still start on
   4 KiB boundaries in memory and 512-byte ones in the file, as every 32-bit Windows from
   Windows 95 on loads them.

   .text   code and read-only data (the constants, the constructor list): both read-only, and
           data in an executable section is what the linkers of that era wrote too. The shipped
           file stores this section compressed (cmake/pack_pe.py).
   .idata  everything that is written to: the import tables, whose address table the loader
           fills, the initialised data, the names of the imported functions, and last the
           zero-initialised data, which the file leaves out (the section's size in memory covers
           it; the loader fills it with zeros).
           The linker takes the import directory from the start of the section named .idata,
           so the import tables stay at its start.
   .rsrc   the resources, in a section of their own under the name by which the system's
           resource functions find them, and behind them a few long constant texts
           (foundation/late_data.h) in what would otherwise be the padding to the section's
           last file sector. It comes last, so that the packing can put the start routine and
           the compressed code behind it without moving any section.

   Nothing else is kept: an input section of another kind fails the link (orphan handling). */
SECTIONS
{
  . = SIZEOF_HEADERS;
  . = ALIGN(__section_alignment__);
  .text __image_base__ + __section_alignment__ :
  {
    *(.text)
    *(SORT(.text$*))
    *(.text.*)
    ___CTOR_LIST__ = .;
    __CTOR_LIST__ = .;
    LONG (-1);
    KEEP (*(.ctors));
    KEEP (*(SORT_BY_NAME(.ctors.*)));
    LONG (0);
    *(.rdata)
    *(SORT(.rdata$*))
  }
  .idata BLOCK(__section_alignment__) :
  {
    KEEP (SORT(*)(.idata$2))
    KEEP (SORT(*)(.idata$3))
    /* These zeroes mark the end of the import list. */
    LONG (0); LONG (0); LONG (0); LONG (0); LONG (0);
    __IAT_start__ = .;
    KEEP (SORT(*)(.idata$5))
    __IAT_end__ = .;
    KEEP (SORT(*)(.idata$7))
    *(.data)
    *(SORT(.data$*))
    /* The names of the imported functions, which tighten_pe.py may partly move behind the
       resources; then the import lookup tables, which it clears, and the zero-initialised data:
       the zeros that end a section are left out of the file. */
    KEEP (SORT(*)(.idata$6))
    KEEP (SORT(*)(.idata$4))
    *(.bss)
    *(COMMON)
  }
  .rsrc BLOCK(__section_alignment__) : SUBALIGN(4)
  {
    KEEP (*(.rsrc))
    KEEP (*(.rsrc$*))
    /* Read-only data that fills the padding behind the resources (foundation/late_data.h). */
    *(.rodata.late)
  }
  /DISCARD/ :
  {
    *(.drectve)
    *(.note.GNU-stack)
    *(.gnu.lto_*)
    *(.debug*)
    *(.eh_frame*)
    *(.comment)
  }
}
