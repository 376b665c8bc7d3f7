// A real modem as the peer: Dire Wolf decodes a WAV of AX.25 packets (made by its own
// gen_packets) from standard input and serves the frames on its KISS TCP port. A LiveSession
// (recording to a scratch folder) and a plain socket both listen; the live side must list and
// record every frame byte for byte as the plain socket got it, adding only its timestamp
// frames, and decode none of them: they are not beacons.
#include "LiveTestSupport.h"
#include "ScratchDir.h"
#include "intake/KissFrameCutter.h"
#include "live/LiveSession.h"

#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <fstream>

namespace velkor::test {
namespace {

constexpr int kPackets = 12;

std::vector<Bytes> CutFrames(ByteView bytes) {
    struct Collect {
        std::vector<Bytes> frames;
        bool Frame(ByteView body, std::uint64_t) {
            frames.emplace_back(body.begin(), body.end());
            return true;
        }
        bool TooLong(std::uint64_t, std::uint64_t) { return true; }
    } collect;
    KissFrameCutter().Feed(bytes, collect);
    return collect.frames;
}

std::vector<Bytes> CutFrames(const std::string& bytes) {
    return CutFrames(ByteView(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

QString Program(const char* name) {
    const QString path = QStandardPaths::findExecutable(name);
    if (path.isEmpty())
        ADD_FAILURE() << name
                      << " is not installed: the Debian package direwolf has it (scripts/install-deps)";
    return path;
}

// Packets in the monitor format gen_packets reads, with texts of several lengths.
std::string PacketTexts() {
    std::string texts;
    for (int n = 1; n <= kPackets; ++n)
        texts += "N0CALL-" + std::to_string(n) + ">APVK24,WIDE1-1:>Velkor24 live test " + std::to_string(n) +
                 std::string(static_cast<std::size_t>(n * 7), '*') + "\n";
    return texts;
}

std::string MakeWav(const ScratchDir& scratch, const QString& genPackets) {
    const std::string texts = scratch.Write("packets.txt", PacketTexts());
    const std::string wav = scratch.File("packets.wav");
    QProcess gen;
    gen.setProcessChannelMode(QProcess::MergedChannels);
    gen.start(genPackets, {"-o", QString::fromStdString(wav), QString::fromStdString(texts)});
    const bool done = gen.waitForFinished(30000);
    EXPECT_TRUE(done && gen.exitCode() == 0) << gen.readAll().toStdString();
    return wav;
}

std::string WriteConfig(const ScratchDir& scratch, quint16 kissPort) {
    return scratch.Write("direwolf.conf", "ADEVICE stdin null\n"
                                          "CHANNEL 0\n"
                                          "MYCALL N0CALL\n"
                                          "MODEM 1200\n"
                                          "KISSPORT " +
                                              std::to_string(kissPort) +
                                              "\n"
                                              "AGWPORT 0\n");
}

// Connects the plain client as soon as Dire Wolf's KISS port takes connections.
bool ConnectWhenListening(QTcpSocket& client, quint16 port, const QProcess& direwolf) {
    return WaitUntil(
               [&] {
                   if (direwolf.state() != QProcess::Running)
                       return true;
                   client.abort();
                   client.connectToHost(QHostAddress::LocalHost, port);
                   return client.waitForConnected(200);
               },
               20000) &&
           client.state() == QAbstractSocket::ConnectedState;
}

TEST(DireWolf, LiveSideListsAndRecordsEveryFrameAsAPlainClientGetsIt) {
    const QString direwolfPath = Program("direwolf");
    const QString genPackets = Program("gen_packets");
    ASSERT_FALSE(direwolfPath.isEmpty() || genPackets.isEmpty());
    ScratchDir scratch;
    const std::string wav = MakeWav(scratch, genPackets);
    const quint16 port = UnusedPort();

    QProcess direwolf;
    direwolf.setWorkingDirectory(QString::fromStdString(scratch.Path().string()));
    direwolf.setProcessChannelMode(QProcess::MergedChannels);
    direwolf.start(direwolfPath, {"-c", QString::fromStdString(WriteConfig(scratch, port)), "-t", "0", "-"});
    ASSERT_TRUE(direwolf.waitForStarted(10000)) << direwolf.errorString().toStdString();
    const auto output = [&] {
        return direwolf.readAll().toStdString();
    };

    QTcpSocket plain;
    ASSERT_TRUE(ConnectWhenListening(plain, port, direwolf)) << "Dire Wolf's KISS port never opened:\n"
                                                             << output();
    Bytes plainBytes;
    QObject::connect(&plain, &QTcpSocket::readyRead, [&] {
        const QByteArray got = plain.readAll();
        plainBytes.insert(plainBytes.end(), got.begin(), got.end());
    });

    TelemetryStore store;
    FrameDispatcher dispatcher(store);
    LiveSession session(dispatcher);
    session.SetRecordingFolder(scratch.File("recordings"));
    session.Start(Loopback(port));
    ASSERT_TRUE(WaitUntil([&] { return session.State() == LiveState::Connected; })) << output();

    std::ifstream audio(wav, std::ios::binary);
    const std::string wavBytes((std::istreambuf_iterator<char>(audio)), std::istreambuf_iterator<char>());
    direwolf.write(wavBytes.data(), static_cast<qint64>(wavBytes.size()));
    direwolf.closeWriteChannel();

    // Dire Wolf ends at the end of its audio, having sent every frame it decoded; what it sent
    // may still be on its way to both clients.
    const bool ended = WaitUntil([&] { return direwolf.state() == QProcess::NotRunning; }, 60000);
    WaitUntil([&] { return false; }, 1000);
    const std::string log = output();
    if (!ended) {
        direwolf.kill();
        direwolf.waitForFinished(5000);
    }
    const std::vector<Bytes> plainFrames = CutFrames(plainBytes);
    session.Stop();
    ASSERT_TRUE(ended) << "Dire Wolf did not finish its audio:\n" << log;
    // A demodulator may miss a packet of a clean WAV now and then (its level settles on the
    // first ones); the live side must get exactly what Dire Wolf served, however many.
    ASSERT_GE(plainFrames.size(), static_cast<std::size_t>(kPackets - 2)) << log;
    ASSERT_EQ(session.Counts().frames, plainFrames.size()) << log;
    std::vector<Bytes> recorded, stamps;
    const std::string recording =
        scratch.File("recordings/" + DailyRecording::FileName(session.Counts().lastFrameMs));
    for (const Bytes& frame : CutFrames(ScratchDir::Read(recording)))
        (frame[0] == FrameDispatcher::kTimestampCommand ? stamps : recorded).push_back(frame);
    EXPECT_EQ(recorded, plainFrames);
    EXPECT_EQ(stamps.size(), plainFrames.size()); // Dire Wolf stamps none: the live side did

    ASSERT_EQ(dispatcher.Listing().LineCount(), plainFrames.size());
    for (std::size_t line = 0; line < plainFrames.size(); ++line) {
        const ByteView listed = dispatcher.Listing().LineBody(line);
        EXPECT_EQ(Bytes(listed.begin(), listed.end()), plainFrames[line]) << "line " << line;
    }
    EXPECT_EQ(store.Kind0Records.Count() + store.Kind1Records.Count(), 0);
    EXPECT_EQ(session.Counts().kind0 + session.Counts().kind1, 0u);
    EXPECT_EQ(session.Counts().tooLong + session.Counts().cutShort, 0u);
}

} // namespace
} // namespace velkor::test
