// Read-only data that the image keeps behind its resources, in the padding that rounds the
// resource section up to a file sector (uninstaller.ld), rather than in the code section: long
// texts that a run reads once or twice. Data so marked is constant like any other.
#pragma once

#define LATE_DATA __attribute__((section(".rodata.late")))
