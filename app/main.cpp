// The entry point: start-up, the dialogue, the normal end.
#include "app/dialogue.h"
#include "app/run.h"

// Arguments are ignored: a run is one fixed dialogue.
int main() {
  startRun();
  runDialogue();
  finishRun();
}
