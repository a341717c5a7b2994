// Random installations for end-to-end tests: a seed lays out files (read-only, missing, held
// open), folders listed in shuffled order, shared files with counts from 0 to 0xFFFFFFFF and
// counts that are no number, backups whose targets changed or did not, and recorded registry
// trees under all four roots with every flag value, with sentinels beside everything; files
// in two sections (shared files, backup copies and targets that Files lists too, targets
// counted as shared files) and lines that name a file by its short name or with "." and "..".
// A snapshot of what the installation's folder and keys hold, and a model of what one run
// makes of a snapshot, silently or with the answers it got, check a run from outside.
#pragma once

#include <windows.h>

#include <stdint.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "block/installation.h"
#include "support/answering_robot.h"
#include "support/registry_state.h"
#include "support/robot.h"

struct RandomSizes {
  int files = 25, folders = 6, shared = 8, backups = 4, keyDepth = 3, keyFanout = 3;
  int heldFiles = 1;  // at most this many files are held open by another program
  bool exact = false;  // the sizes as they are, not random ones up to them
};

// A registry key as read: values by upper-cased name, subkeys by upper-cased name.
struct RegistryTree {
  std::map<std::string, RegistryValueData> values;
  std::map<std::string, RegistryTree> subkeys;
  bool operator==(const RegistryTree& other) const {
    return values == other.values && subkeys == other.subkeys;
  }
};

// What a run can change: the files and folders below the installation's folder (paths upper-
// cased), the shared counts of the listed files and a sentinel, and the keys at the recorded
// places and beside them.
struct Snapshot {
  std::map<std::string, std::string> files;  // upper-cased path -> bytes
  std::set<std::string> folders;             // upper-cased path
  std::map<std::string, RegistryValueData> counts;
  std::map<std::string, bool> placeExists;   // "<root>\<place>" -> whether the key exists
  std::map<std::string, RegistryTree> places;
};

class RandomInstallation {
public:
  // root: an empty folder with a final backslash; tag: a name no other run uses.
  RandomInstallation(uint32_t seed, const std::string& root, const std::string& tag,
                     const RandomSizes& sizes);
  ~RandomInstallation();
  RandomInstallation(const RandomInstallation&) = delete;
  RandomInstallation& operator=(const RandomInstallation&) = delete;

  // The uninstaller copy that will run, before LayOut: the installation may list it among its
  // files, and the run may start it by its short path.
  void SetCopy(const std::string& copy) { copy_ = copy; }
  // Creates everything and starts the programs that hold files; false when that failed.
  bool LayOut();
  // Gives the installation a window and the texts of its questions, for a run that asks.
  void AskQuestions() { AddWindowAndQuestions(installation_); }
  // The path to start the copy by, once it is written: its own or its short one.
  std::string StartPath() const;
  // A number below n from the seed's stream, after the installation's draws: the answers.
  uint32_t Draw(uint32_t n) { return static_cast<uint32_t>(Below(static_cast<int>(n))); }
  const Installation& installation() const { return installation_; }
  // Where the uninstaller copies and the logs go: below the root, outside every snapshot.
  std::string CopyPath(const std::string& name) const { return root_ + "copies\\" + name; }
  std::string LogPath(const std::string& name) const { return root_ + "logs\\" + name; }

  Snapshot Take() const;
  // What one silent run makes of the state.
  Snapshot AfterSilentRun(const Snapshot& before) const;
  // What a run that asks makes of the state, given the questions it asked in their order and
  // the answers it got; every question that the run should have asked and did not, or asked
  // and should not have, goes to problems.
  Snapshot AfterInteractiveRun(const Snapshot& before, const std::vector<AskedQuestion>& asked,
                               std::vector<std::string>& problems) const;
  // The differences between two snapshots, one line each; empty when they agree.
  static std::vector<std::string> Differences(const Snapshot& expected, const Snapshot& actual);
  // Checks the log of a run that went through its passes against the state it left: the
  // registry check is the one of the run's system family (its access test only on the NT
  // family), every listed item that is still there is named in a line that says why, the
  // uninstaller's own file among the files is left to its move, and the end line counts what
  // the lines name.
  std::vector<std::string> CheckLog(const std::vector<std::string>& lines, const Snapshot& after,
                                    bool ntFamily) const;
  // Ends the holding programs and takes what a run scheduled for the restart off the list.
  void Release();
  const std::vector<std::string>& heldFiles() const { return held_; }
  std::string Describe() const;  // sizes, for messages

private:
  struct Place {
    HKEY root;
    const char* rootName;
    std::string key;
  };
  uint32_t Next();
  bool Chance(int percent) { return static_cast<int>(Next() % 100) < percent; }
  int Below(int n) { return n <= 0 ? 0 : static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  std::string Mixed(const std::string& name);  // letter case changed at random
  bool WriteFile(const std::string& path, const std::string& bytes, bool readOnly);
  void MakeKey(const Place& place, const std::string& path, RegistryKey& record, int depth,
               bool exists);
  void ModelRegistry(Snapshot& state) const;
  Snapshot AfterRun(const Snapshot& before, const std::vector<AskedQuestion>* asked,
                    std::vector<std::string>& problems) const;
  // Another spelling of the same file, drawn; the model finds the file under it.
  std::string Spelled(const std::string& path);
  std::string ShortPath(const std::string& path) const;
  // The file a path names: upper-cased, its other spellings taken back to the long path.
  std::string Identity(const std::string& path) const;
  void SetCount(const std::string& name);
  bool LayOutOverlaps(const std::function<std::string()>& anyFolder);

  uint32_t state_;
  std::string root_, tag_;
  RandomSizes sizes_;
  Installation installation_;
  std::vector<Place> places_;
  std::vector<std::string> held_, folders_;
  std::vector<Program*> holders_;
  std::vector<std::string> countNames_;
  std::string sentinelCount_;
  std::map<std::string, std::string> spellings_;  // upper-cased spelling -> upper-cased path
  std::vector<bool> targetsAsLeft_;  // for each backup: its target's time is the recorded one
  std::string copy_;
  bool startShort_ = false;
};

