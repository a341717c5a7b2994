// The control ids of the window template that the uninstaller gives a meaning. The template
// comes with the information block; these ids are the contract between whoever designs the
// window and the program that runs it: the window hides the step markers and the end texts
// when it appears and acts on the two buttons, the passes show their step markers, the driver
// shows the end texts, and the Details dialog takes its title and its button's text from the
// two buttons. A template may leave out any of them.
#pragma once

// Opens the Details dialog; enabled at the end when something stayed.
const int kDetailsButton = 54;
// Ends the run after offering a restart; has the focus when the window appears, and is enabled
// at the end.
const int kFinishButton = 55;
// Its "%s" receives the application's name.
const int kApplicationNameText = 57;

// Step markers, each shown once its pass has run.
const int kRegistryCheckMarker = 61;
const int kSharedFilesMarker = 62;
const int kBackupsMarker = 63;
const int kFilesMarker = 64;
const int kDirectoriesMarker = 65;

const int kFinishedText = 71;  // shown at the end of every interactive run
const int kDetailsText = 72;   // shown at the end when something could not be removed
