// LibraryLoader.cpp - loading libvtx.so by name.
#include "LibraryLoader.h"

#include "Strings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <elf.h>

#include <cstring>

namespace LibraryLoader {

namespace {

// Why an ELF file is cut short, or an empty text. The system's loader maps each segment the file's
// headers name; a segment that reaches past the end of the file (a copy that stopped half way) is
// mapped onto nothing, and the loader's first write there kills the process. Files that are not
// 64-bit ELF are left to the loader, which refuses them with a message of its own.
QString truncation(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const qint64 size = file.size();
    Elf64_Ehdr header;
    if (file.read(reinterpret_cast<char *>(&header), sizeof header) != sizeof header ||
        std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_phentsize != sizeof(Elf64_Phdr))
        return {};
    const auto cutShort = [&](quint64 end) {
        return QStringLiteral("%1: the file is cut short (%2 bytes; its contents reach to byte %3)").arg(path).arg(size).arg(end);
    };
    const quint64 headersEnd = header.e_phoff + quint64(header.e_phnum) * sizeof(Elf64_Phdr);
    if (headersEnd > quint64(size))
        return cutShort(headersEnd);
    for (int i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!file.seek(qint64(header.e_phoff + quint64(i) * sizeof segment)) ||
            file.read(reinterpret_cast<char *>(&segment), sizeof segment) != sizeof segment)
            return cutShort(headersEnd);
        const quint64 end = segment.p_offset + segment.p_filesz;
        if (segment.p_type == PT_LOAD && (end < segment.p_offset || end > quint64(size)))
            return cutShort(end);
    }
    return {};
}

} // namespace

QStringList DefaultCandidates() {
    const QString app = QCoreApplication::applicationDirPath();
    QStringList candidates{app + QStringLiteral("/libvtx.so"), QDir::cleanPath(app + QStringLiteral("/../lib/libvtx.so"))};
#ifdef VTX_BUILD_LIBRARY_DIR
    candidates << QStringLiteral(VTX_BUILD_LIBRARY_DIR "/libvtx.so");
#endif
    candidates << QStringLiteral("vtx");   // the system's search path
    return candidates;
}

Result Load(QLibrary &library, const QStringList &candidates) {
    Strings::Trace(QStringLiteral("LoadVtxLibrary"));
    Result result;
    QStringList reasons;
    for (const QString &candidate : candidates) {
        const bool isPath = candidate.contains('/');
        if (isPath && !QFileInfo::exists(candidate))
            continue;
        if (const QString damage = isPath ? truncation(candidate) : QString(); !damage.isEmpty()) {
            reasons << damage;
            continue;
        }
        library.setFileName(candidate);
        if (!library.load()) {
            reasons << library.errorString();
            continue;
        }
        result.path = library.fileName();
        vtxhost::LibraryBinding binding;
        QString missing;
#define VTX_BINDING_RESOLVE(name)                                                                  \
    binding.name = reinterpret_cast<decltype(binding.name)>(library.resolve(#name));              \
    if (!binding.name && missing.isEmpty())                                                        \
        missing = QStringLiteral(#name);
        VTX_LIBRARY_EXPORTS(VTX_BINDING_RESOLVE)
#undef VTX_BINDING_RESOLVE
        if (!missing.isEmpty()) {
            result.message = QStringLiteral("The engine library %1 does not provide the function %2.\n\n"
                                            "Running, building and device commands are disabled; "
                                            "the editor still works.")
                                 .arg(result.path, missing);
            library.unload();
            return result;
        }
        result.ok = true;
        result.binding = binding;
        return result;
    }
    result.message = QStringLiteral("The engine library libvtx.so could not be loaded.\n\nLooked in: %1%2\n\n"
                                    "Running, building and device commands are disabled; "
                                    "the editor still works.")
                         .arg(candidates.join(QStringLiteral(", ")),
                              reasons.isEmpty() ? QString() : QStringLiteral("\n") + reasons.join('\n'));
    return result;
}

} // namespace LibraryLoader
