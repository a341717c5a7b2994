// Reads a plain block the way the uninstaller reads it, and tells what this packer would have
// written differently.
#include "block/block_reader.h"

#include <algorithm>
#include <string>

#include "block/block_format.h"
#include "block/block_writer.h"
#include "block/byte_text.h"

using namespace block_format;

namespace {

// Thrown for damage that stops the reading, and caught in the last ParsePlainBlock overload, which
// turns its text into the error. Oddities that the reading can get past become notes instead.
struct Corrupt : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// The offset counts from the start of the whole plain block, not of a section; the leading blank
// lets a message append it directly.
std::string At(size_t offset) { return " at offset " + std::to_string(offset); }

// The uninstaller's number rule: white space, one sign, decimal digits up to the first
// non-digit, in wrapping 32-bit arithmetic; a '-' negates.
uint32_t ReadDecimal(const std::string& text) {
  // For example " -12x" gives 4294967284: the blank is passed over, the sign noted, 12 collected,
  // and the x ends the number. Text without a digit at that place gives 0.
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint32_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Unsigned arithmetic makes the wrap well defined: "4294967296" comes out as 0 and
    // "4294967297" as 1.
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
  }
  return negative ? 0u - value : value;
}

// The uninstaller also folds three Latin-1 letters, which no "|CTRL" match can involve.
std::string UpperAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// Walks the block once from front to back: interface bundle, name line, sections, registry
// records. It keeps references to the block and to the notes, so both must outlive it. Fields for
// which the block has nothing keep the values that the record came with.
class BlockReader {
 public:
  BlockReader(const std::string& plain, std::vector<std::string>& notes)
      : plain_(plain), notes_(notes) {}

  // How far the reading got: on damage, the parts before this one are in the record.
  BlockPart reached = BlockPart::Interface;

  void Read(Installation& out) {
    // Two bytes are the least that is accepted; the check also makes the look at the first byte
    // below valid.
    if (plain_.size() < 2) {
      throw Corrupt("the block is " + std::to_string(plain_.size()) +
                    " bytes long, too short to hold anything");
    }
    // Without an interface bundle the name line begins at the very first byte.
    size_t textAt = 0;
    out.hasInterface = plain_[0] == kInterfaceMarker;
    if (out.hasInterface) textAt = ReadInterface(out);
    reached = BlockPart::NameLine;
    ReadText(textAt, out);
    reached = BlockPart::All;
  }

 private:
  const std::string& plain_;
  std::vector<std::string>& notes_;

  void Note(const std::string& note) { notes_.push_back(note); }

  uint32_t BE32(size_t at) const { return ReadBE32(plain_, at); }

  // Returns where the text part starts.
  size_t ReadInterface(Installation& out) {
    // The header takes 6 bytes: marker, format byte and four length bytes. The check has to come
    // before the length is read from offset 2.
    if (plain_.size() < 6) {
      throw Corrupt("the block ends" + At(plain_.size()) +
                    ", inside the header of its interface bundle");
    }
    out.formatByte = static_cast<uint8_t>(plain_[1]);
    const uint32_t length = BE32(2);
    // Comparing with what is left, rather than adding 6 to the length, keeps a length near
    // 4294967295 from wrapping where size_t has 32 bits. The subtraction cannot wrap after the
    // check above.
    if (length > plain_.size() - 6) {
      throw Corrupt("the interface bundle's length " + std::to_string(length) + At(2) +
                    " runs past the end of the block, which has " +
                    std::to_string(plain_.size() - 6) + " bytes after the bundle's header");
    }
    // The bundle's own length alone decides where the text part starts. Whatever is wrong with the
    // blocks inside, this same position is returned.
    const size_t end = 6 + length;
    if (length == 0) {
      Note(
          "the interface bundle is empty: the uninstaller loads no messages and keeps the "
          "language id 1");
      out.languageId = 1;
      return end;
    }
    // Each block as the uninstaller takes it: a length that is not there or is negative, or
    // one that runs past the bundle, leaves that block and the blocks after it empty.
    const char* const names[] = {"language", "dialog-template", "images"};
    // The language block has no string to go to: the loop only remembers where it lies, and
    // ReadLanguage takes it apart afterwards.
    std::string* const blocks[] = {nullptr, &out.templateBlock, &out.imagesBlock};
    size_t languageAt = 0, languageLength = 0;
    bool languageThere = false;
    size_t position = 6;
    for (int index = 0; index < 3; ++index) {
      std::string empties = std::string("the uninstaller reads the ") + names[index] + " block" +
                            (index < 2 ? " and the blocks after it" : "") + " as empty";
      // The position never passes the end of the bundle, so this difference cannot wrap; the same
      // holds for the length test below.
      if (end - position < 4) {
        Note(std::string("the interface bundle ends") + At(end) + ", before the length of its " +
             names[index] + " block: " + empties);
        // Moving to the end keeps the rest of the bundle from being reported a second time as
        // ignored bytes after the images block.
        position = end;
        break;
      }
      const int32_t blockLength = static_cast<int32_t>(BE32(position));
      // The sign is tested first, so only a length of 0 or more is converted to unsigned. The
      // bytes FF FF FF FF, for instance, are reported as -1 and not as 4294967295.
      if (blockLength < 0 || static_cast<uint32_t>(blockLength) > end - position - 4) {
        Note(std::string("the ") + names[index] + " block's length " +
             std::to_string(blockLength) + At(position) +
             (blockLength < 0 ? " is negative" : " runs past the end of the interface bundle") +
             ": " + empties);
        position = end;
        break;
      }
      if (blocks[index]) {
        *blocks[index] = plain_.substr(position + 4, static_cast<uint32_t>(blockLength));
      } else {
        languageAt = position + 4;
        languageLength = static_cast<uint32_t>(blockLength);
        languageThere = true;
      }
      // Steps over the length and the contents: a block of 10 bytes whose length stands at offset
      // 6 puts the next length at offset 20.
      position += 4 + static_cast<uint32_t>(blockLength);
    }
    if (position < end) {
      Note(std::to_string(end - position) + " bytes" + At(position) +
           " after the images block, inside the interface bundle, are ignored");
    }
    if (!languageThere) {
      // An empty language block: the language id reads as -1, and nothing is loaded.
      out.languageId = -1;
      return end;
    }
    ReadLanguage(languageAt, languageLength, out);
    return end;
  }

  void ReadLanguage(size_t at, size_t length, Installation& out) {
    if (length < 4) {
      Note("the language block" + At(at) + " is " + std::to_string(length) +
           " bytes long: the uninstaller reads the language id as -1 and loads no messages");
      out.languageId = -1;
      return;
    }
    // The id is stored before the entry count is looked at, so a block of 4 to 7 bytes still gives
    // its language id, only without messages.
    out.languageId = static_cast<int32_t>(BE32(at));
    if (length < 8) {
      Note("the language block" + At(at) + " holds no entry count: no messages are loaded");
      return;
    }
    const int32_t count = static_cast<int32_t>(BE32(at + 4));
    if (count < 0) {
      Note("the language block's entry count " + std::to_string(count) + At(at + 4) +
           " is negative: no messages are loaded");
      return;
    }
    const size_t end = at + length;
    size_t position = at + 8;
    // The uninstaller stops loading at the first entry that does not lie wholly inside the
    // block; the entries before it stay.
    const std::string stops = ": the uninstaller stops loading there, keeping the ";
    // The count is not used to reserve memory. An entry takes at least 8 bytes, so a count far too
    // large ends at the cut-off test below once the block's bytes are used up.
    for (int32_t k = 0; k < count; ++k) {
      if (end - position < 8) {
        Note("message entry " + std::to_string(k) + At(position) +
             " is cut off by the end of the language block" + stops +
             std::to_string(out.messages.size()) + " messages before it");
        return;
      }
      Message message;
      message.id = static_cast<int32_t>(BE32(position));
      const uint32_t textLength = BE32(position + 4);
      // The 8 bytes of id and length are known to be there, so the subtraction cannot wrap. A text
      // that ends exactly with the block is accepted.
      if (textLength > end - position - 8) {
        Note("the text length " + std::to_string(textLength) + " of message entry " +
             std::to_string(k) + At(position + 4) + " runs past the end of the language block" +
             stops + std::to_string(out.messages.size()) + " messages before it");
        return;
      }
      message.text = plain_.substr(position + 8, textLength);
      out.messages.push_back(message);
      position += 8 + textLength;
    }
    // Reached only when all the counted entries were read; the returns above have already reported
    // why the rest was dropped.
    if (position < end) {
      Note(std::to_string(end - position) + " bytes" + At(position) +
           " after the last message of the language block are ignored");
    }
  }

  void ReadText(size_t at, Installation& out) {
    ReadNameLine(at, out);
    reached = BlockPart::Sections;

    // The sections follow the name line: the Shared header is searched after it. Each section
    // runs up to the next header of any kind; when that is not the header that follows in the
    // fixed order, the uninstaller reads its section and every later one as empty, and a
    // section with no header at all after it is empty too.
    size_t sectionAt[kSectionCount] = {}, sectionEnd[kSectionCount] = {};
    int complete = 0;  // the sections before this one have their content
    const size_t crLf = plain_.find("\r\n", at);
    // A block without any CR LF is all name line, and the search for the Shared header then starts
    // at the end and finds nothing.
    const size_t nameLineEnd = crLf == std::string::npos ? plain_.size() : crLf + 2;
    const size_t shared = plain_.find(kSectionHeaders[Shared], nameLineEnd);
    if (shared == std::string::npos) {
      Note("the block has no \"Shared:\" section header after its name line: the uninstaller "
           "reads every section as empty");
    } else {
      // The Shared header need not follow the name line directly; bytes in between are passed over
      // and only reported.
      if (shared > nameLineEnd) {
        Note(std::to_string(shared - nameLineEnd) + " bytes" + At(nameLineEnd) +
             " between the name line and the Shared header are ignored");
      }
      sectionAt[Shared] = shared + std::char_traits<char>::length(kSectionHeaders[Shared]);
      for (int section = Shared; section < Registry; ++section) {
        size_t nearest = std::string::npos;
        int found = -1;
        // Headers of all five kinds are looked for, also those already passed, so a repeated
        // "Files:" ends a section too. The search is by bytes and not by line starts: a line that
        // merely ends in "Files:" matches as well. A header that is not found gives npos, the
        // largest size_t, which can never be the nearest.
        for (int header = 0; header < kSectionCount; ++header) {
          const size_t headerAt = plain_.find(kSectionHeaders[header], sectionAt[section]);
          if (headerAt < nearest) {
            nearest = headerAt;
            found = header;
          }
        }
        const std::string current = kSectionWords[section];
        const std::string expected = kSectionWords[section + 1];
        // The count of complete sections is not raised here, so the section just entered is
        // dropped although its own header was found.
        if (found < 0) {
          Note("the block has no section header after the \"" + current +
               "\" header: the uninstaller reads the " + current.substr(0, current.size() - 1) +
               " section and every later one as empty");
          break;
        }
        // The section ends where the next header starts, even when that header is the wrong one.
        // With Shared followed directly by Files, the Shared lines are kept and one section counts
        // as complete.
        sectionEnd[section] = nearest;
        complete = section + 1;
        if (found != section + 1) {
          Note(std::string("the \"") + kSectionWords[found] + "\" header" + At(nearest) +
               " stands where the \"" + expected + "\" header belongs: the uninstaller reads the " +
               expected.substr(0, expected.size() - 1) + " section and every later one as empty");
          break;
        }
        sectionAt[found] = nearest + std::char_traits<char>::length(kSectionHeaders[found]);
      }
      if (complete == Registry) {
        sectionEnd[Registry] = plain_.size();
        complete = kSectionCount;
      }
    }
    const auto has = [&](Section section) { return section < complete; };
    if (has(Shared)) {
      for (const std::string& line : ReadLines(Shared, sectionAt[Shared], sectionEnd[Shared])) {
        out.shared.push_back(ReadSharedLine(line));
      }
    }
    if (has(Backups)) {
      for (const std::string& line : ReadLines(Backups, sectionAt[Backups], sectionEnd[Backups])) {
        // The index counts the entries kept so far. Lines skipped as too short do not count here,
        // though they do count in the line numbers that ReadLines reports.
        out.backups.push_back(ReadBackupLine(line, out.backups.size()));
      }
    }
    if (has(Files)) out.files = ReadLines(Files, sectionAt[Files], sectionEnd[Files]);
    if (has(Directories)) {
      out.directories = ReadLines(Directories, sectionAt[Directories], sectionEnd[Directories]);
    }
    // Set before the registry is read, because the text sections only produce notes while a
    // damaged registry record throws. The lists filled above then remain usable to a caller that
    // asked for the damaged part.
    reached = BlockPart::Registry;
    if (has(Registry)) ReadRegistry(sectionAt[Registry], sectionEnd[Registry], out);
  }

  void ReadNameLine(size_t at, Installation& out) {
    size_t end = plain_.find("\r\n", at);
    if (end == std::string::npos) end = plain_.size();
    const std::string line = plain_.substr(at, end - at);
    std::string* const strings[] = {&out.applicationName, &out.runSelector,
                                    &out.preUninstallCommand};
    size_t start = 0;
    for (std::string* string : strings) {
      // After the last string the start lies one past the line's end, where substr would throw. A
      // start exactly at the end is valid and gives an empty string, as after a NUL that closes
      // the line.
      if (start > line.size()) break;
      // A string without a NUL after it gives npos, which the minimum turns into the end of the
      // line.
      const size_t nul = std::min(line.find('\0', start), line.size());
      *string = line.substr(start, nul - start);
      start = nul + 1;
    }
    const size_t separators = static_cast<size_t>(std::count(line.begin(), line.end(), '\0'));
    // Counts the strings up to the last one that is not empty; empty ones before it still need
    // their separators. A name alone followed by two NULs gives 1 here against 2 separators, and
    // is noted. The maximum below lets an empty line, with no separator, pass without a note.
    size_t written = 3;
    while (written > 0 && strings[written - 1]->empty()) --written;
    if (separators > 2) {
      Note("the name line" + At(at) +
           " has a NUL after its third string; the bytes after "
           "it are ignored");
    } else if (separators + 1 > std::max<size_t>(written, 1)) {
      Note("the name line" + At(at) + " keeps the separators of empty strings at its end");
    }
  }

  // The lines of a text section, as the uninstaller takes them.
  std::vector<std::string> ReadLines(Section section, size_t begin, size_t end) {
    std::vector<std::string> lines;
    const std::string word = kSectionWords[section];
    const std::string name = "the " + word.substr(0, word.size() - 1) + " section's line ";
    size_t cursor = begin;
    for (int number = 1; cursor < end; ++number) {
      const size_t lineAt = cursor;
      size_t lineEnd = plain_.find("\r\n", cursor);
      // The search runs on past the section, so a last line without its CR LF finds a later one,
      // such as that of the next header. Such a line is cut at the section's end.
      if (lineEnd == std::string::npos || lineEnd + 2 > end) {
        lineEnd = end;
        cursor = end;
        Note(name + std::to_string(number) + At(lineAt) + " is not ended by CR LF");
      } else {
        cursor = lineEnd + 2;
      }
      std::string line = plain_.substr(lineAt, lineEnd - lineAt);
      // The cut comes before the length test, so a line of two characters, a NUL and more text
      // counts as 2 long and is skipped outside the Shared section.
      const size_t nul = line.find('\0');
      if (nul != std::string::npos) {
        Note(name + std::to_string(number) + At(lineAt) +
             " holds a NUL byte; the uninstaller reads only the " + Characters(nul) + " before it");
        line.resize(nul);
      }
      // Shared lines are exempt: even an empty one is kept and becomes an entry.
      if (section != Shared && line.size() <= kShortLine) {
        Note(name + std::to_string(number) + At(lineAt) + ", " + QuoteBytes(line) +
             ", is skipped: it is " + Characters(line.size()) + " long");
        continue;
      }
      lines.push_back(line);
    }
    return lines;
  }

  SharedFile ReadSharedLine(const std::string& line) {
    SharedFile file;
    // The first bar splits the line, so the suffix may hold further bars: "a|b|CTRL" gives the
    // path "a" and the suffix "|b|CTRL", which does not mark a COM server. Without a bar the whole
    // line is the path.
    const size_t bar = line.find('|');
    file.path = line.substr(0, bar);
    if (bar == std::string::npos) return file;
    const std::string suffix = line.substr(bar);
    file.comServer = UpperAscii(suffix) == kComServerSuffix;
    if (!file.comServer) {
      Note("the Shared line " + QuoteBytes(line) + " has the suffix " + QuoteBytes(suffix) +
           ", which the uninstaller cuts off and ignores");
    } else if (suffix != kComServerSuffix) {
      Note("the Shared line " + QuoteBytes(line) + " has the suffix " + QuoteBytes(suffix) +
           ", which the uninstaller reads as \"" + kComServerSuffix + "\"");
    }
    return file;
  }

  Backup ReadBackupLine(const std::string& line, size_t index) {
    const std::string name = "the Backups section's entry " + std::to_string(index + 1) + " ";
    std::string fields[6];
    std::string rest = line;
    int tabs = 0;
    // Five rounds take the first five fields, and what remains is the sixth. With "a", a TAB and
    // "b", the first field is "a" and the other five are all "b", so the four numbers read as 0.
    for (int field = 0; field < 5; ++field) {
      const size_t tab = rest.find('\t');
      if (tab == std::string::npos) {
        fields[field] = rest;  // the uninstaller cuts nothing once a TAB is missing
        continue;
      }
      fields[field] = rest.substr(0, tab);
      rest.erase(0, tab + 1);
      ++tabs;
    }
    fields[5] = rest;
    if (tabs < 5) {
      Note(name + QuoteBytes(line) + " has " + std::to_string(tabs) +
           " of its 5 TABs; each missing field is read as the whole rest of the line");
    }
    Backup backup;
    backup.backupPath = fields[0];
    backup.targetPath = fields[1];
    uint32_t* const numbers[] = {&backup.versionMS, &backup.versionLS, &backup.timeHigh,
                                 &backup.timeLow};
    for (int i = 0; i < 4; ++i) {
      *numbers[i] = ReadDecimal(fields[2 + i]);
      // Writing the number back shows whether its text was in plain form: "007" reads as 7 and is
      // noted. With TABs missing, the note above already covers the odd fields. Field numbers in
      // the note count from 1, so the first number is field 3.
      if (std::to_string(*numbers[i]) != fields[2 + i] && tabs == 5) {
        Note(name + "field " + std::to_string(3 + i) + ", " + QuoteBytes(fields[2 + i]) +
             ", reads as " + std::to_string(*numbers[i]));
      }
    }
    return backup;
  }

  // Reads the nested records with one moving position. A record carries no length of its own, so
  // the next root's record can be found only by reading the one before it to its end.
  class RegistryReader {
   public:
    RegistryReader(const std::string& bytes, size_t at, size_t end)
        : bytes_(bytes), position_(at), end_(end) {}

    // The names of the keys being read, from the root down; a message spells out the path
    // only when it needs it, since building it for every key would cost its depth each time.
    std::vector<const std::string*> path;

    void Key(RegistryKey& key, int depth) {
      // The root is depth 0, so depth 512 is still read and 513 is refused. Testing before
      // anything else is read keeps the recursion bounded whatever the record says.
      if (depth > kMaxKeyNesting) {
        throw Corrupt("the registry record " + Place() + At(position_) +
                      " nests keys deeper than " + std::to_string(kMaxKeyNesting) + " levels");
      }
      const uint32_t valueCount = Number("value count");
      // Nothing is reserved for the count: each value uses at least 5 bytes, a NUL and its action,
      // so a count that is too large runs into the section's end and throws.
      for (uint32_t i = 0; i < valueCount; ++i) {
        RegistryValue value;
        value.name = Name("value name");
        value.action = Number("value action");
        key.values.push_back(value);
      }
      const uint32_t subkeyCount = Number("subkey count");
      for (uint32_t i = 0; i < subkeyCount; ++i) {
        RegistrySubkey subkey;
        // In a subkey the number comes before the name, the reverse of a value's order above.
        subkey.flags = Number("subkey flags");
        subkey.name = Name("subkey name");
        // The path holds a pointer to this local's name, so it must be taken off again before the
        // subkey is moved into the list.
        path.push_back(&subkey.name);
        Key(subkey.key, depth + 1);
        path.pop_back();
        // Added only once it is read completely. When something below it throws, this subkey is
        // lost, while the values and earlier subkeys of a root stay in the record.
        key.subkeys.push_back(std::move(subkey));
      }
    }

    size_t Position() const { return position_; }

   private:
    const std::string& bytes_;
    size_t position_, end_;

    // The key's path, quoted, its middle left out when it is deep.
    std::string Place() const { return QuoteBytes(Path()); }
    std::string Path() const {
      std::string place;
      for (size_t i = 0; i < path.size(); ++i) {
        // Keeps the first six and the last six names. With 50 names, indexes 0 to 5 are written,
        // then "(38 more)", and i becomes 43, which the loop raises to 44, the first of the last
        // six.
        if (path.size() > 40 && i == 6) {
          place += "\\...(" + std::to_string(path.size() - 12) + " more)...";
          i = path.size() - 7;
          continue;
        }
        place += (i ? "\\" : "") + *path[i];
      }
      return place;
    }

    uint32_t Number(const char* what) {
      // The position moves only after a successful read, so the offset in the message is where the
      // missing number should have started.
      if (end_ - position_ < 4) {
        throw Corrupt(std::string("the ") + what + " of the registry record " + Place() +
                      At(position_) + " is cut off by the end of the Registry section");
      }
      const uint32_t value = ReadBE32(bytes_, position_);
      position_ += 4;
      return value;
    }

    std::string Name(const char* what) {
      const size_t nul = bytes_.find('\0', position_);
      // The search covers the whole block, so a NUL found at or after the section's end counts as
      // none.
      if (nul == std::string::npos || nul >= end_) {
        throw Corrupt(std::string("a ") + what + " in the registry record " + Place() +
                      At(position_) + " has no NUL before the end of the Registry section");
      }
      std::string name = bytes_.substr(position_, nul - position_);
      position_ = nul + 1;
      return name;
    }
  };

  void ReadRegistry(size_t at, size_t end, Installation& out) {
    // An empty section is accepted with a note; a section with any bytes must hold all four root
    // records, or the reading throws.
    if (at == end) {
      Note("the Registry section is empty: the uninstaller leaves the registry alone");
      return;
    }
    RegistryReader reader(plain_, at, end);
    for (int root = 0; root < kRegistryRootCount; ++root) {
      const std::string rootName = kRegistryRootNames[root];
      // Starts the path afresh for each root. The name it points to lives only for this round of
      // the loop.
      reader.path = {&rootName};
      reader.Key(out.registry[root], 0);
    }
    if (reader.Position() < end) {
      Note(std::to_string(end - reader.Position()) + " bytes" + At(reader.Position()) +
           " after the four root records of the Registry section are ignored");
    }
  }
};

size_t FirstDifference(const std::string& a, const std::string& b) {
  // When one string is the beginning of the other, the result is the length of the shorter one.
  size_t i = 0;
  while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
  return i;
}

}  // namespace

// Without a list for notes the reading is strict: a block that gives any note is refused.
bool ParsePlainBlock(const std::string& plain, Installation& out, std::string& error) {
  return ParsePlainBlock(plain, out, error, nullptr);
}

bool ParsePlainBlock(const std::string& plain, Installation& out, std::string& error,
                     std::vector<std::string>* notes) {
  return ParsePlainBlock(plain, out, error, notes, nullptr);
}

bool ParsePlainBlock(const std::string& plain, Installation& out, std::string& error,
                     std::vector<std::string>* notes, BlockPart* damagedPart) {
  // Reading goes into a fresh record, so the caller's record stays as it was on failure, unless
  // the caller asks for the damaged part.
  Installation read;
  // The layers are not stored in the plain block; they are carried over so that moving the new
  // record into the caller's keeps them.
  read.innerLayer = out.innerLayer;
  read.outerLayer = out.outerLayer;
  std::vector<std::string> found;
  BlockReader reader(plain, found);
  try {
    reader.Read(read);
  } catch (const Corrupt& corrupt) {
    error = corrupt.what();
    // Only a caller that passes damagedPart gets the partial record and the notes made before the
    // damage; the result is still false.
    if (damagedPart) {
      *damagedPart = reader.reached;
      if (notes) notes->insert(notes->end(), found.begin(), found.end());
      out = std::move(read);
    }
    return false;
  }
  if (damagedPart) *damagedPart = BlockPart::All;
  // An empty answer means that the contents can be written. It is asked first because the
  // comparison below has to build a block from them.
  const std::string unwritable = FindUnwritable(read);
  if (!unwritable.empty()) {
    found.push_back("its contents could not be written back as they are: " + unwritable);
  } else if (found.empty()) {
    // Every difference should have been named above; this keeps the promise that a block read
    // without notes is exactly the block that its record gives.
    const std::string rebuilt = BuildPlainBlock(read);
    if (rebuilt != plain) {
      found.push_back("it differs from the block its contents give" +
                      At(FirstDifference(rebuilt, plain)));
    }
  }
  // The strict case reports the first note alone and leaves the caller's record untouched.
  if (!notes && !found.empty()) {
    error = "the block is not as this packer writes it: " + found.front();
    return false;
  }
  // Notes are added after those already in the caller's list, which is not cleared.
  if (notes) notes->insert(notes->end(), found.begin(), found.end());
  out = std::move(read);
  return true;
}
