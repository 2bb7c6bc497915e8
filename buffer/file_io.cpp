// FileIO load and save drivers: dialogs, format dispatch, the file image and safe saving.
#include "buffer/file_io.h"

#include "buffer/buffer_image_sink.h"
#include "buffer/file_io_dialogs.h"
#include "buffer/file_utils.h"
#include "buffer/format_extensions.h"
#include "buffer/formats/formats.h"

#include "core/messages.h"
#include "core/system_state.h"
#include "platform/atomic_file.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>

namespace {

using Reader = int (*)(std::FILE*, qv::formats::ImageSink&, const qv::formats::ReadParams&, uint64_t&);
using Writer = int (*)(std::FILE*, const qv::formats::WriteJob&);

// By FileFormat code; Binary (0) is FileIO's own.
const Reader kReaders[kFileFormatCount] = {
    nullptr,
    qv::formats::ReadHp64000Abs,
    qv::formats::ReadIntelHex,
    qv::formats::ReadMosHex,
    qv::formats::ReadMotorolaS,
    qv::formats::ReadTekHex,
    qv::formats::ReadStraightHex,
    qv::formats::ReadMicrosoftBin,
};
const Writer kWriters[kFileFormatCount] = {
    nullptr,
    qv::formats::WriteHp64000Abs,
    qv::formats::WriteIntelHex,
    qv::formats::WriteMosHex,
    qv::formats::WriteMotorolaS,
    qv::formats::WriteTekHex,
    qv::formats::WriteStraightHex,
    nullptr,
};

void SetLastDataDir(const char* path)
{
    FolderOfPath(path, theSystemState.lastDataDir, sizeof theSystemState.lastDataDir);
}

bool IsFolder(const char* path)
{
    struct stat st {};
    return path && path[0] && ::stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// The last data-file folder; before the first, the home folder rather than the folder of
// the buffer's segment files.
std::string InitialFolder()
{
    if (IsFolder(theSystemState.lastDataDir))
        return theSystemState.lastDataDir;
    if (const char* home = std::getenv("HOME"); IsFolder(home))
        return std::string(home) + "/";
    return theSystemState.dataDir;
}

int StorePath(FileIOParam& param, const std::string& path)
{
    if (path.empty() || path.size() >= sizeof param.path) {
        LogMessage(LOG_Error, "Cannot not open file : %s !", path.c_str());
        return 0;
    }
    std::memset(param.path, 0, sizeof param.path);
    std::memcpy(param.path, path.c_str(), path.size());
    return 1;
}

// An error box and the same text in the log (level 4), each with the reason line when
// there is one; 0.
int ReportFailure(const char* text, const std::string& reason = std::string())
{
    if (reason.empty()) {
        ShowError("%s", text);
    } else {
        ShowError("%s\n%s", text, reason.c_str());
    }
    LogMessage(LOG_Error, "%s", text);
    if (!reason.empty())
        LogText(LOG_Error, reason);
    return 0;
}

// "Cannot not open file : %s !" and the reason (level 4); 0.
int LogCannotOpen(const char* path, const std::string& problem)
{
    LogMessage(LOG_Error, "Cannot not open file : %s !", path);
    LogText(LOG_Error, FileReasonLine(path, problem));
    return 0;
}

// The data file of a load, open for binary reading; null (logged) when it is no regular
// file or cannot be read. A named pipe or a device is never waited on.
std::FILE* OpenDataFile(const char* path)
{
    std::string problem;
    std::FILE* in = qv::OpenRegularFile(path, &problem);
    if (!in)
        LogCannotOpen(path, problem);
    return in;
}

} // namespace

FileIO::FileIO(FileIOParam& p, TBuffer& b, int ones, int16_t width)
    : param(&p), buffer(&b), blankIsOnes(ones), dataWidth(width)
{
    std::snprintf(imagePath, sizeof imagePath, "%sQvFileIO.tmp", theSystemState.dataDir);
}

FileIO::~FileIO() = default;

int FileIO::Load(int)
{
    FileIODialogs* dialogs = CurrentFileIODialogs();
    std::string chosen;
    if (!dialogs || !dialogs->ChooseOpenPath("Load a file to buffer", InitialFolder().c_str(), chosen))
        return 0;
    if (!StorePath(*param, chosen))
        return 0;
    std::FILE* in = OpenDataFile(param->path);
    if (!in)
        return 0;
    SetLastDataDir(param->path);
    param->fileFormat = static_cast<uint16_t>(DetectFileFormat(param->path));
    FileIOParam edited = *param;
    if (!dialogs->EditLoadParam(edited)) {
        std::fclose(in);
        return 0;
    }
    *param = edited;
    int ok = ReadOpenFile(in, 1, 0);
    std::fclose(in);
    return ok;
}

int FileIO::ReadOpenFile(std::FILE* in, int report, int allowImageFormat)
{
    int ok = ValidFileIOParam(*param);
    if (ok && param->fileFormat == FormatMicrosoftBin && !allowImageFormat)
        ok = 0;
    if (ok && param->clearMode != ClearNone)
        ok = ClearBuffer(param->clearMode);
    if (ok) {
        LogMessage(LOG_Status, "Reading file : %s ...", param->path);
        fileBase = 0;
        ok = param->fileFormat == FormatBinary ? LoadImage(in, report) : ReadTextFormat(in);
        if (!ok && ProgressAbortRequested()) {
            CloseProgressMessage();
            LogMessage(LOG_Warning, "File read cancelled: the buffer keeps what was read !");
            LogMessage(LOG_Error, "File read incomplete !");
            return 0;
        }
        CloseProgressMessage();
    }
    if (!ok)
        return ReportFailure("File read incomplete !");
    LogMessage(LOG_Status, "Read file complete !");
    return 1;
}

int FileIO::ReadTextFormat(std::FILE* in)
{
    if (!ValidFileIOParam(*param) || !buffer->IsOpen())
        return 0;
    // The reader writes the file image; kept in the buffer, the image needs no file.
    BufferImageSink image(*buffer, *param, ImageSkip());
    qv::formats::ReadParams rp;
    rp.fromFileAddress = param->fromFileAddress;
    rp.blankIsOnes = blankIsOnes;
    uint64_t readerBase = 0;
    int ok = kReaders[param->fileFormat](in, image, rp, readerBase);
    // Records placed before a failure stay loaded.
    ok = image.Finish() && ok;
    // The image was laid out for the base the format uses; a reader that placed no data
    // record leaves its base at 0 but then the image holds only the buffer's own bytes.
    fileBase = param->fromFileAddress - ImageSkip();
    return ok;
}

int FileIO::Save()
{
    FileIODialogs* dialogs = CurrentFileIODialogs();
    std::string chosen;
    if (!dialogs || !dialogs->ChooseSavePath("Save buffer to a file", InitialFolder().c_str(), chosen))
        return 0;
    if (!StorePath(*param, chosen))
        return 0;
    // A typed extension chooses the format the save dialog starts with.
    if (const int typed = FormatForExtension(chosen); typed >= 0)
        param->fileFormat = static_cast<uint16_t>(typed);
    SetLastDataDir(param->path);
    // A named pipe, a device or a folder is never written over.
    if (IsNonRegularFile(param->path))
        return LogCannotOpen(param->path, qv::RegularFileProblem(param->path));
    if (FileExists(param->path)
        && AskUser(static_cast<uint16_t>(AskIconQuestion) | static_cast<uint16_t>(AskOkCancel),
                   "File already exists, overwrite OK ?")
               != IDOK)
        return 0;
    FileIOParam edited = *param;
    if (!dialogs->EditSaveParam(edited))
        return 0;
    *param = edited;
    if (!ValidFileIOParam(*param) || param->fileFormat == FormatMicrosoftBin)
        return ReportFailure("File write error !");

    // Saved whole or not at all: a failing writer never loses the old file.
    qv::AtomicFile out(param->path);
    if (!out.IsOpen())
        return LogCannotOpen(param->path, out.Problem());
    LogMessage(LOG_Status, "Writing file : %s ...", param->path);
    int ok = param->fileFormat == FormatBinary ? WriteBinary(out.Stream(), 1) : WriteFormat(out.Stream());
    if (!ok)
        out.Fail(); // before anything else can change the system's reason
    const bool cancelled = !ok && ProgressAbortRequested();
    CloseProgressMessage();
    if (cancelled) {
        // The temporary file goes with `out`; an old file of that name stays as it was.
        LogMessage(LOG_Warning, "File write cancelled: no file was written !");
        return 0;
    }
    if (!out.Commit())
        return ReportFailure("File write error !", FileReasonLine(param->path, out.Problem()));
    // Only now is the file in place.
    if (param->fileFormat == FormatBinary)
        ReportBinaryWritten();
    LogMessage(LOG_Status, "Write file complete !");
    return 1;
}

int FileIO::WriteFormat(std::FILE* out)
{
    const uint64_t from = param->toBufferAddress;
    uint64_t count = from >= buffer->size ? 0 : std::min(param->bufferSize, buffer->size - from);
    TBuffer* source = nullptr;
    int owned = 0;
    uint64_t laneStart = 0;
    const uint64_t asked = count;
    if (!MakeLaneBuffer(source, owned, count, from, laneStart)) {
        // A lane count of 0 writes nothing and succeeds; a work buffer failure does not.
        return source != nullptr && (asked == 0 || count == 0);
    }
    qv::formats::BufferSource<TBuffer> adapter(*source);
    qv::formats::WriteJob job;
    job.source = &adapter;
    job.sourceAddress = from - laneStart;
    job.fileAddress = from;
    job.count = count;
    int ok = kWriters[param->fileFormat](out, job);
    if (owned)
        delete source;
    return ok;
}

RecentFileIn::RecentFileIn(FileIOParam& p, TBuffer& b, int ones, int16_t width, const char* preset)
    : FileIO(p, b, ones, width), presetPath(preset)
{
}

int RecentFileIn::Load(int interactive)
{
    if (!presetPath || !StorePath(*param, presetPath))
        return 0;
    std::FILE* in = OpenDataFile(param->path);
    if (!in)
        return 0;
    if (interactive) {
        param->fileFormat = static_cast<uint16_t>(DetectFileFormat(param->path));
        FileIODialogs* dialogs = CurrentFileIODialogs();
        FileIOParam edited = *param;
        if (!dialogs || !dialogs->EditLoadParam(edited)) {
            std::fclose(in);
            return 0;
        }
        *param = edited;
    }
    int ok = ReadOpenFile(in, interactive, !interactive);
    std::fclose(in);
    return ok;
}
