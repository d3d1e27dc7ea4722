#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

// The simulated processor's own hardware state, as its FPGAs and receiving
// cards would hold it: the board-information report the FPGAs send every
// second, the receiving cards behind the output ports and whether the FPGA
// link is silent. Changing it never touches the hardware model: the
// service learns of a change only from the next report or card reply.
class CSimulatedHardware {
public:
    using Frame = std::vector<uint8_t>;

    // What one receiving card reports beyond its defaults.
    enum class ESpoil { None, Checksum, Cut };
    struct SCard {
        bool present = true;
        std::optional<int> temperature;    // degrees Celsius
        std::optional<uint16_t> fanSpeed;  // both fans, revolutions a minute
        std::optional<bool> powerNormal;   // every power supply
        std::optional<double> voltage;     // both voltages, volts
        ESpoil spoil = ESpoil::None;
    };

    // The service's side: told when the report or the cards changed.
    struct SHooks {
        // The report changed: it goes out at once.
        std::function<void()> reportChanged;
        // The cards changed: the detection is told; false when its thread
        // does not run yet.
        std::function<bool()> cardsChanged;
        // Starts the detection's thread.
        std::function<void()> startDetection;
    };

    // Cards per chain, by output board slot and port position on the board.
    using Chains = std::map<std::pair<uint16_t, uint8_t>, uint16_t>;
    // The wall's layout, which the chains follow: its change count (none
    // while there is no wall, as before the start or after the stop) and
    // the chains its cabinets make.
    struct SLayout {
        std::function<std::optional<uint64_t>()> generation;
        std::function<Chains()> chains;
    };

    static CSimulatedHardware& instance();

    void setHooks(SHooks hooks);
    void setLayout(SLayout layout);

    // Every read of the chains (chain, view) and of the report first makes
    // the chains the layout's when its change count moved since the last
    // time (setWallChains, telling the service); nothing while held.
    void followLayout() const;
    // While the layout is set up (a power-on, a reset), the chains stay as
    // they are; cableLayout then makes them those of the layout at that
    // change count without telling, as cabled before power-on, held or not.
    void holdLayout();
    void releaseLayout();
    void cableLayout(uint64_t generation, const Chains& chains);

    // The report frames as read at start.
    void setReport(std::vector<Frame> frames);
    bool hasReport() const;
    // The frames the FPGAs send now and the change count they carry; none
    // while the link is silent.
    std::vector<Frame> reportFrames(uint64_t& generation) const;
    uint64_t generation() const;
    // The replay has handed the frames of that change count on.
    void markFed(uint64_t generation);
    // Waits until the frames of that change count were handed on, or the
    // link is silent, or *stop turns true (wakeFedWaiters tells); false on
    // the time-out or the stop.
    bool waitFed(uint64_t generation, std::chrono::milliseconds timeout,
                 const std::atomic<bool>* stop = nullptr) const;
    // Those waiting in waitFed look at their stop again.
    void wakeFedWaiters() const;

    // What a change did: the name of the field that names nothing in the
    // report ("slot", "port"), else whether anything changed.
    struct SChange {
        SChange(std::string field = {}, bool differs = false) : missing(std::move(field)), changed(differs) {}
        SChange(const char* field) : missing(field) {}
        std::string missing;
        bool changed = false;
    };
    // Report changes; one that changes nothing sends no report.
    SChange setInputSignal(uint16_t slot, uint8_t port, bool present);
    struct SFormat {
        std::optional<uint16_t> width;
        std::optional<uint16_t> height;
        std::optional<double> frameRate;  // hertz
        std::optional<int> colorDepth;    // 8, 10 or 12
        std::optional<bool> interlaced;
    };
    SChange setInputFormat(uint16_t slot, uint8_t port, const SFormat& format);
    SChange setOutputLink(uint16_t slot, uint8_t port, bool connected);
    SChange setBoardPresent(uint16_t slot, bool present);
    SChange setBoardTemperature(uint16_t slot, double celsius);
    // Sensor 1 or 2 of the back board; no value: no reading.
    SChange setAmbientTemperature(int sensor, std::optional<double> celsius);
    SChange setGenlock(bool present, std::optional<double> frameRate);

    // The SoC's reading changed: a report follows at once, as after a
    // change of the report.
    void socChanged();

    // The FPGA link sends no report and no card reply for that long.
    void silenceLink(std::chrono::milliseconds duration);
    bool linkSilent() const;
    // When the silence ends; none while the link is not silent.
    std::optional<std::chrono::system_clock::time_point> silenceEnds() const;
    // When the replay last handed a report on; none before the first.
    std::optional<std::chrono::steady_clock::time_point> lastFed() const;

    // The report's boards, and their port counts (input ports of an input
    // board, net or fibre ports of an output board).
    struct SBoard {
        uint16_t slot = 0;
        uint8_t boardType = 0;
        bool present = false;
        uint8_t inputPorts = 0;
        uint8_t outputPorts = 0;
    };
    std::vector<SBoard> boards() const;

    // What the held report and the cards say now, decoded, for a reader.
    struct SView {
        struct SBoardView {
            uint16_t slot = 0;
            uint8_t boardType = 0;
            bool present = false;
            std::optional<double> celsius;
        };
        struct SInputView {
            uint16_t slot = 0;
            uint8_t port = 0;
            bool signal = false;
            uint16_t width = 0;
            uint16_t height = 0;
            double frameRate = 0;  // hertz; 0 without a frame period
            int colorDepth = 8;
            bool interlaced = false;
        };
        struct SLinkView {
            uint16_t slot = 0;
            uint8_t port = 0;
            bool connected = false;
        };
        std::vector<SBoardView> boards;
        std::vector<SInputView> inputs;
        std::vector<SLinkView> links;
        std::optional<double> ambient[2];
        bool genlock = false;
        double genlockRate = 0;
        bool linkSilent = false;
        std::map<std::pair<uint16_t, uint8_t>, uint16_t> chains;
        std::map<std::tuple<uint16_t, uint8_t, uint16_t>, SCard> cards;
    };
    SView view() const;

    // Receiving cards, by output board slot and port position on the board.
    // A chain set here replaces the port's default count of cards.
    bool setChain(uint16_t slot, uint8_t port, uint16_t cards);
    // The chains of the wall's layout, by slot and port position. Only the
    // ports whose chain differs from the last layout's are set (a port the
    // layout no longer names to 0 cards), so that what events did to the
    // others stays. tell: the service hears of a change as of a card event;
    // otherwise the cards were there from the start. True when a chain
    // changed.
    bool setWallChains(const std::map<std::pair<uint16_t, uint8_t>, uint16_t>& chains, bool tell);
    std::optional<uint16_t> chain(uint16_t slot, uint8_t port) const;
    bool setCard(uint16_t slot, uint8_t port, uint16_t card, const SCard& state);
    SCard card(uint16_t slot, uint8_t port, uint16_t card) const;
    // A card reply (from its type byte on) as that card's state makes it:
    // readings changed, module checksums spoiled.
    static void applyCard(const SCard& state, uint8_t detectType, std::vector<uint8_t>& reply);

    // Back to the state of a run that has read no report.
    void reset();
    // Back to the start: the report as read at start, the cards' and
    // chains' defaults, the link speaking, no SoC temperature set. The
    // report goes out again; the detection is told when cards had changed.
    void restoreStart();

    // Degrees Celsius to a board's temperature word (12-bit sensor).
    static uint16_t temperatureWord(double celsius);

private:
    CSimulatedHardware() = default;
    using Key = std::tuple<uint16_t, uint8_t, uint16_t>;
    struct SAt {
        size_t frame;
        size_t record;
    };
    // Records of the slot in report order.
    std::vector<SAt> recordsOf(uint16_t slot) const;
    // Those of an input board.
    std::vector<SAt> inputRecordsOf(uint16_t slot) const;
    // The bytes of the slot's input port in the held report (under the
    // mutex); nullptr with missing set to "slot" or "port" when absent.
    uint8_t* inputPortBytes(uint16_t slot, uint8_t port, std::string& missing);
    // Counts the change and tells the service, outside the lock.
    void changed(std::unique_lock<std::mutex>& lock, bool cards);
    // Tells the detection that the cards changed (starting its thread).
    static void tellCards(const SHooks& hooks);
    // The layout's chains when its change count moved (under m_followMutex).
    void followLocked(bool tell) const;
    // Tells the change when the frames differ from those before it.
    SChange settle(std::unique_lock<std::mutex>& lock, const std::vector<Frame>& before, bool cardsToo = false);

    // Taken before m_mutex, never under it.
    mutable std::mutex m_followMutex;
    SLayout m_layout;
    int m_layoutHolds = 0;
    mutable bool m_layoutFollowed = false;
    mutable uint64_t m_layoutGeneration = 0;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_fed;
    SHooks m_hooks;
    std::vector<Frame> m_frames;
    std::vector<Frame> m_startFrames;
    bool m_hasReport = false;
    uint64_t m_generation = 0;
    uint64_t m_fedGeneration = 0;
    std::optional<std::chrono::steady_clock::time_point> m_lastFed;
    std::chrono::steady_clock::time_point m_silentUntil{};
    // The same end on the wall clock, as the state shows it.
    std::chrono::system_clock::time_point m_silenceEndsAt{};
    std::map<std::pair<uint16_t, uint8_t>, uint16_t> m_chains;
    std::map<std::pair<uint16_t, uint8_t>, uint16_t> m_wallChains;
    std::map<Key, SCard> m_cards;
};
