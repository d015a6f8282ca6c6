// Unpacking tool archives: what lands where, and that no member can write outside the folder.
#include "bridge/archive_extract.h"
#include "support/archive_builder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>

using OptText = std::optional<QString>;
// QTest keeps column values in QVariant, so each of these types must be declared to the meta-type
// system at global scope before addColumn or QFETCH uses it. Declaring ArchiveMember is enough for
// QList<ArchiveMember> as well. The optional lets a row state that no path may result at all.
Q_DECLARE_METATYPE(OptText)
Q_DECLARE_METATYPE(ArchiveFormat)
Q_DECLARE_METATYPE(ArchiveMember)

namespace {
// A file that can't be opened reads the same as an empty one, so only a comparison with non-empty
// contents also proves that the file exists. Links are followed.
QByteArray read_file(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool write_file(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A short write counts as failure. The QFile destructor closes the file, so the data is
    // flushed before the caller goes on.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

// lstat looks at a link itself, not at what it points to. The mask keeps the set-id and sticky
// bits along with the permissions, so 04755 would not pass for 0755. The failure value has bits
// outside the mask and so can't equal a real mode: a missing file fails the comparison.
unsigned mode_of(const QString& path)
{
    struct stat st {};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? (st.st_mode & 07777) : 0xffffffffu;
}

// Every path below `dir` (links not followed) with its contents or link target, for comparing.
QMap<QString, QByteArray> snapshot(const QString& dir)
{
    // The map sorts by path, so two snapshots compare equal whatever order the folder is listed
    // in.
    QMap<QString, QByteArray> out;
    // Hidden brings in dot files and System brings in broken links, which would otherwise be
    // passed over in silence.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        const QFileInfo fi(p);
        const QString rel = QDir(dir).relativeFilePath(p);
        // The link test has to come first, because isDir() follows links and would report a linked
        // folder as a plain one.
        if (fi.isSymbolicLink())
            out.insert(rel, "-> " + fi.symLinkTarget().toUtf8());
        else if (fi.isDir())
            out.insert(rel, "<dir>");
        else
            out.insert(rel, read_file(p));
    }
    return out;
}

// The member names as the archive stores them (to be sure a hostile name really is in it).
QStringList stored_names(const QString& path)
{
    QStringList names;
    // Both support calls are needed before opening: libarchive then works out by itself whether it
    // has a zip or a gzipped tar.
    archive* a = archive_read_new();
    archive_read_support_format_all(a);
    archive_read_support_filter_all(a);
    if (archive_read_open_filename(a, QFile::encodeName(path).constData(), 10240) == ARCHIVE_OK) {
        archive_entry* e = nullptr;
        // The entry belongs to the reader and is reused for the next header, so the name is copied
        // out at once. The loop also stops at a read error; the list is then too short and the
        // caller's comparison fails.
        while (archive_read_next_header(a, &e) == ARCHIVE_OK)
            names << QString::fromUtf8(archive_entry_pathname(e));
    }
    archive_read_free(a);
    return names;
}
} // namespace

// Works from the small parts to the whole: first the two path functions alone, then complete
// extractions of archives built in a temporary folder. The rules differ by kind: a member name
// that climbs out is rewritten to land inside, a link that leads out is skipped and reported, and
// an archive that is missing or damaged gives a result that is not ok.
class TestArchiveExtract : public QObject {
    Q_OBJECT

private slots:
    void member_paths_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<OptText>("expected");
        QTest::newRow("plain") << "platform-tools/adb" << OptText("platform-tools/adb");
        QTest::newRow("folder entry") << "platform-tools/" << OptText("platform-tools");
        QTest::newRow("climbing out") << "../evil" << OptText("evil");
        // Each ".." is dropped, not resolved: platform-tools/../../evil keeps platform-tools and
        // evil, where resolving it would have climbed above the top.
        QTest::newRow("climbing out in the middle") << "platform-tools/../../evil" << OptText("platform-tools/evil");
        QTest::newRow("absolute") << "/abs" << OptText("abs");
        QTest::newRow("absolute, deeper") << "/etc/cron.d/x" << OptText("etc/cron.d/x");
        // Backslashes separate parts just as slashes do, and the drive part is dropped, which
        // leaves Windows and x.dll.
        QTest::newRow("drive letter and backslashes") << "C:\\Windows\\x.dll" << OptText("Windows/x.dll");
        QTest::newRow("dots and doubled slashes") << "./a//./b/" << OptText("a/b");
        // When no usable part remains there is no path to write to, and the result has no value.
        QTest::newRow("nothing left: dot-dot") << ".." << OptText();
        QTest::newRow("nothing left: root") << "/" << OptText();
        QTest::newRow("nothing left: dot") << "./" << OptText();
    }

    void member_paths()
    {
        QFETCH(QString, name);
        QTEST(safe_member_path(name), "expected");
    }

    // Targets are treated more strictly than member names: ".." is really resolved, starting from
    // the folder that holds the link, and a target that leaves the top gives no value instead of
    // being rewritten.
    void link_targets_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<OptText>("expected");
        QTest::newRow("beside the link") << "pt/lib.so" << "lib.so.1" << OptText("pt/lib.so.1");
        // The link sits in pt/lib, so ".." leads to pt and the target is pt/y.
        QTest::newRow("one level up, still inside") << "pt/lib/x" << "../y" << OptText("pt/y");
        QTest::newRow("up to the folder itself") << "pt/x" << ".." << OptText("");
        QTest::newRow("out by one level") << "pt/x" << "../../y" << OptText();
        QTest::newRow("out from the top") << "x" << "../y" << OptText();
        // Starting in pt, the path goes down to pt/a, up to pt, up to the top and then one step
        // further, so it is refused although it begins by going down.
        QTest::newRow("down and out") << "pt/x" << "a/../../../y" << OptText();
        QTest::newRow("absolute") << "pt/x" << "/etc/passwd" << OptText();
        QTest::newRow("drive") << "pt/x" << "C:/x" << OptText();
        QTest::newRow("empty") << "pt/x" << "" << OptText();
    }

    void link_targets()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QTEST(resolve_link_inside(link, target), "expected");
    }

    void unpacks_a_tool_tree_data()
    {
        QTest::addColumn<ArchiveFormat>("format");
        QTest::newRow("zip") << ArchiveFormat::Zip;
        QTest::newRow("tar.gz") << ArchiveFormat::TarGz;
    }

    void unpacks_a_tool_tree()
    {
        QFETCH(ArchiveFormat, format);
        QTemporaryDir tmp;
        const QString base = tmp.filePath("base");
        // An older installation: one file is replaced, one the new archive lacks stays.
        QVERIFY(write_file(base + "/platform-tools/adb", "old adb"));
        QVERIFY(write_file(base + "/platform-tools/old-tool", "kept"));
        const QString archive = tmp.filePath("tools.archive");
        QString error;
        // The members cover a replaced file, a large one, one stored with the set-user-id bit
        // (04755), and a link whose target stands beside it.
        QVERIFY2(write_archive(archive, format,
                               {ArchiveMember::dir("platform-tools/"),
                                ArchiveMember::file("platform-tools/adb", "#!/bin/sh\necho new\n", 0755),
                                ArchiveMember::file("platform-tools/NOTICE.txt", QByteArray(200000, 'n'), 0644),
                                ArchiveMember::file("platform-tools/lib64/libc++.so", "lib", 04755),
                                ArchiveMember::symlink("platform-tools/lib64/libc++.so.1", "libc++.so")},
                               &error),
                 qPrintable(error));

        const ExtractResult r = extract_archive(archive, base);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.skipped, QStringList());
        // Only regular files are counted; the folder entry and the symbolic link are not.
        QCOMPARE(r.files, 3);
        QCOMPARE(read_file(base + "/platform-tools/adb"), QByteArray("#!/bin/sh\necho new\n"));
        QCOMPARE(read_file(base + "/platform-tools/NOTICE.txt"), QByteArray(200000, 'n'));
        QCOMPARE(read_file(base + "/platform-tools/old-tool"), QByteArray("kept"));
        QCOMPARE(mode_of(base + "/platform-tools/adb"), 0755u);
        QCOMPARE(mode_of(base + "/platform-tools/NOTICE.txt"), 0644u);
        QCOMPARE(mode_of(base + "/platform-tools/lib64/libc++.so"), 0755u); // no set-id bit
        // symLinkTarget() returns an absolute path even though the link stores a relative one, so
        // the expected side is made absolute too.
        QCOMPARE(QFileInfo(base + "/platform-tools/lib64/libc++.so.1").symLinkTarget(),
                 QFileInfo(base + "/platform-tools/lib64/libc++.so").absoluteFilePath());
        QCOMPARE(read_file(base + "/platform-tools/lib64/libc++.so.1"), QByteArray("lib"));
    }

    void nothing_is_written_outside_data()
    {
        QTest::addColumn<ArchiveFormat>("format");
        QTest::addColumn<QList<ArchiveMember>>("members");
        QTest::addColumn<QStringList>("skipped");
        QTest::addColumn<QStringList>("inside"); // files that end up inside base, relative

        const auto evil = ArchiveMember::file("../evil", "x");
        const auto abs = ArchiveMember::file("/abs", "x");
        // Without its three ".." parts this name becomes platform-tools/outside/deep, inside base;
        // resolved as it stands, it would leave base.
        const auto deep = ArchiveMember::file("platform-tools/../../../outside/deep", "x");
        for (auto [tag, format] : {std::pair{"zip", ArchiveFormat::Zip}, std::pair{"tar.gz", ArchiveFormat::TarGz}}) {
            // The tag has to be a QString because two plain C strings can't be joined with +.
            const QString t = tag;
            QTest::newRow(qPrintable(t + ": dot-dot and absolute names land inside"))
                << format << QList<ArchiveMember>{evil, abs, deep} << QStringList{}
                << QStringList{"evil", "abs", "platform-tools/outside/deep"};
            // From platform-tools, ../../outside goes up to base, then to the temporary folder,
            // and into the real outside folder. As both links are skipped, the later members find
            // no link at up and abs, and real folders are made there to hold the planted files.
            QTest::newRow(qPrintable(t + ": links pointing out are left out"))
                << format
                << QList<ArchiveMember>{ArchiveMember::symlink("platform-tools/up", "../../outside"),
                                        ArchiveMember::symlink("platform-tools/abs", "/tmp"),
                                        ArchiveMember::file("platform-tools/up/planted", "x"),
                                        ArchiveMember::file("platform-tools/abs/planted", "x")}
                << QStringList{"platform-tools/up", "platform-tools/abs"}
                << QStringList{"platform-tools/up/planted", "platform-tools/abs/planted"};
            // The link itself is accepted because it stays inside, but a member whose path passes
            // through it is skipped. A parent that is a link counts as an obstacle wherever it
            // points.
            QTest::newRow(qPrintable(t + ": a link pointing in is not written through"))
                << format
                << QList<ArchiveMember>{ArchiveMember::symlink("platform-tools/in", "sub"),
                                        ArchiveMember::file("platform-tools/in/planted", "x")}
                << QStringList{"platform-tools/in/planted"} << QStringList{};
            QTest::newRow(qPrintable(t + ": a link already there is not written through"))
                << format << QList<ArchiveMember>{ArchiveMember::file("platform-tools/linked-dir/planted", "x")}
                << QStringList{"platform-tools/linked-dir/planted"} << QStringList{};
            // Here the link is the last part of the path, not a parent. It is removed and a
            // regular file takes its place; opening it for writing would have changed
            // outside/target.
            QTest::newRow(qPrintable(t + ": a file over a link replaces the link"))
                << format << QList<ArchiveMember>{ArchiveMember::file("platform-tools/linked-file", "new")}
                << QStringList{} << QStringList{"platform-tools/linked-file"};
        }
        // Hard link entries belong to tar, so these rows stand outside the loop over both formats.
        // Their targets are counted from the top of the archive, not from the link's folder:
        // ../outside/secret is one step above base.
        QTest::newRow("tar.gz: hard links pointing out are left out")
            << ArchiveFormat::TarGz
            << QList<ArchiveMember>{ArchiveMember::hardlink("platform-tools/hl", "../outside/secret"),
                                    ArchiveMember::hardlink("platform-tools/hl2", "/etc/passwd")}
            << QStringList{"platform-tools/hl", "platform-tools/hl2"} << QStringList{};
        QTest::newRow("tar.gz: hard link inside becomes a copy")
            << ArchiveFormat::TarGz
            << QList<ArchiveMember>{ArchiveMember::file("platform-tools/a", "same"),
                                    ArchiveMember::hardlink("platform-tools/b", "platform-tools/a")}
            << QStringList{} << QStringList{"platform-tools/a", "platform-tools/b"};
    }

    void nothing_is_written_outside()
    {
        QFETCH(ArchiveFormat, format);
        QFETCH(QList<ArchiveMember>, members);
        QFETCH(QStringList, skipped);
        QFETCH(QStringList, inside);

        // base and outside lie side by side, so a single ".." from base is enough to reach the
        // files that must stay unchanged.
        QTemporaryDir tmp;
        const QString base = tmp.filePath("base");
        const QString outside = tmp.filePath("outside");
        QVERIFY(write_file(outside + "/secret", "secret"));
        QVERIFY(write_file(outside + "/target", "untouched"));
        QDir().mkpath(base + "/platform-tools");
        QVERIFY(QFile::link(outside, base + "/platform-tools/linked-dir"));
        QVERIFY(QFile::link(outside + "/target", base + "/platform-tools/linked-file"));
        // Taken after the outside files are written and before extraction, so any difference later
        // comes from the extraction.
        const QMap<QString, QByteArray> outside_before = snapshot(outside);

        const QString archive = tmp.filePath("hostile.archive");
        QString error;
        QVERIFY2(write_archive(archive, format, members, &error), qPrintable(error));
        QStringList names;
        for (const ArchiveMember& m : members)
            names << m.name;
        // If the archive writer had tidied the names, the checks below would pass without testing
        // anything.
        QCOMPARE(stored_names(archive), names);

        const ExtractResult r = extract_archive(archive, base);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.skipped, skipped);
        QCOMPARE(snapshot(outside), outside_before);
        // Catches a new entry beside base, such as the evil that ../evil would create there, which
        // the snapshot of outside can't see. entryList sorts by name, hence the order of the
        // expected list.
        QCOMPARE(QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                 (QStringList{"base", "hostile.archive", "outside"}));
        for (const QString& rel : inside) {
            const QFileInfo fi(base + "/" + rel);
            // isFile() follows links, so a link to a file has to be ruled out separately.
            QVERIFY2(fi.isFile() && !fi.isSymbolicLink(), qPrintable(rel));
        }
        // Nothing is left that leads outside the folder.
        const QMap<QString, QByteArray> after = snapshot(base);
        for (const QString& rel : after.keys()) {
            if (rel.startsWith("platform-tools/linked-"))
                continue; // planted by the test itself
            const QFileInfo fi(base + "/" + rel);
            // The slash at the end keeps a neighbour whose name merely begins with "base" from
            // counting as inside.
            if (fi.isSymbolicLink())
                QVERIFY2(fi.symLinkTarget().startsWith(QFileInfo(base).absoluteFilePath() + "/"), qPrintable(rel));
        }
    }

    void unreadable_archives_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        const QByteArray zip = archive_bytes(ArchiveFormat::Zip, {ArchiveMember::file("platform-tools/adb", QByteArray(100000, 'a'))});
        const QByteArray targz = archive_bytes(ArchiveFormat::TarGz, {ArchiveMember::file("platform-tools/adb", QByteArray(100000, 'a'))});
        QTest::newRow("not an archive") << QByteArray("<html>Service unavailable</html>");
        QTest::newRow("empty file") << QByteArray();
        // A zip keeps its central directory at the end, so the first half has lost it. The halved
        // tar.gz instead breaks off in the middle of its compressed stream.
        QTest::newRow("zip cut in half") << zip.left(zip.size() / 2);
        QTest::newRow("tar.gz cut in half") << targz.left(targz.size() / 2);
    }

    void unreadable_archives()
    {
        QFETCH(QByteArray, bytes);
        QTemporaryDir tmp;
        const QString archive = tmp.filePath("broken");
        QVERIFY(write_file(archive, bytes));
        const ExtractResult r = extract_archive(archive, tmp.filePath("base"));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        // Data unpacked before the damage was met may remain, but the file must not have the full
        // 100000 bytes, or a broken archive would have yielded a whole tool.
        QVERIFY(!QFileInfo::exists(tmp.filePath("base/platform-tools/adb"))
                || read_file(tmp.filePath("base/platform-tools/adb")).size() < 100000);
    }

    void missing_archive()
    {
        QTemporaryDir tmp;
        const ExtractResult r = extract_archive(tmp.filePath("nothing.zip"), tmp.filePath("base"));
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included after it and compiled with
// it.
QTEST_MAIN(TestArchiveExtract)
#include "test_archive_extract.moc"
