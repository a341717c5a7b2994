// The uninstaller's own file: the trailer, the two layers, and the plain block's interface
// bundle, name line and five sections, read as the driver reads them. The input is the whole
// file; it is also read as a plain block, so that the reading behind the layers' lane sums is
// reached directly.
#include "fuzz_support.h"

#include "../win32_stand_in.h"
#include "engine/registry_walk.h"
#include "info/message_table.h"
#include "info/section_lines.h"
#include "info/uninstall_info.h"

namespace {

const char kOwnPath[] = "C:\\Program Files\\App\\uninstall.exe";

void ReadSections(const ByteString& block) {
  UninstallSections sections;
  SplitUninstallInfo(block, sections);
  const ByteString* parts[] = {&sections.shared, &sections.backups, &sections.files,
                               &sections.directories, &sections.registry};
  uint64_t total = 0;
  for (const ByteString* part : parts) total += part->Length();
  Require(total <= block.Length());

  ByteString line, path;
  bool comServer = false;
  int32_t cursor = 0;
  while (NextSectionLine(sections.shared, cursor, line, false)) ReadSharedLine(line, path, comServer);
  cursor = 0;
  BackupLine backup;
  while (NextSectionLine(sections.backups, cursor, line, true)) ReadBackupLine(line, backup);
  cursor = 0;
  while (NextSectionLine(sections.files, cursor, line, true)) Require(line.Length() > 2);
  cursor = 0;
  while (NextSectionLine(sections.directories, cursor, line, true)) Require(line.Length() > 2);
  RegistrySection registry{sections.registry.Data(), sections.registry.Length()};
  RegistrySectionIsSound(registry);
}

// What the driver does with an unwrapped block, up to the removal passes.
void ReadPlainBlock(ByteString block) {
  ByteString bundle;
  bool overruns = false;
  const bool hasBundle = TakeInterfaceBundle(block, bundle, overruns);
  if (overruns) {
    Require(bundle.Length() == 0);
    return;
  }
  if (hasBundle && bundle.Length() != 0) {
    ByteString parts[3];
    uint64_t total = 0;
    for (int part = LanguageBlock; part <= ImagesBlock; ++part) {
      BundleBlock(bundle, static_cast<BundlePart>(part), parts[part]);
      total += parts[part].Length();
    }
    Require(total <= bundle.Length());
    LoadMessageTable(parts[LanguageBlock]);
  }
  ByteString nameLine;
  ReadNameLine(block, nameLine);
  Require(nameLine.Length() <= block.Length());
  NameLineParts names;
  SplitNameLine(nameLine, names);
  Require(names.applicationName.Length() + names.runSelector.Length() +
              names.preUninstallCommand.Length() <=
          nameLine.Length());
  WantsPreUninstallCommand(names);
  ByteString caption(MessageText(0));
  ByteString name(names.applicationName);
  FillPlaceholder(caption, name.CStr());
  ReadSections(block);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FreshRun fresh;
  const std::string file(reinterpret_cast<const char*>(data), size);
  stand_in::PutFile(kOwnPath, file);
  ByteString block;
  const ReadOutcome outcome = ReadUninstallInfo(kOwnPath, block);
  Require(stand_in::OpenFileHandles() == 0);
  Require(outcome != ReadCannotOpen);
  if (outcome == ReadOk) {
    Require(block.Length() + 4 <= size);
    for (int layer = 0; layer < 2; ++layer) {
      const ByteString wrapped(block);
      const bool sound = UnwrapLayer(block);
      if (!sound) break;
      // A layer whose sums match wraps back to the same bytes with its own step and base.
      ByteString again(block);
      WrapLayer(again, wrapped.ByteAt(wrapped.Length() - 10), wrapped.ByteAt(wrapped.Length() - 9));
      Require(again.Equals(wrapped, true));
      if (layer == 1 && block.Length() >= 2) ReadPlainBlock(block);
    }
  }
  ResetUninstaller();
  ReadPlainBlock(BytesOf(data, size));
  return 0;
}
