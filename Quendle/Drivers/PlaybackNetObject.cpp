/*
 * Starts, pauses, resumes and stops one track on one channel of a unit, and keeps hold of the
 * player slot the unit reports for it. A click becomes either a three-byte start message on
 * parameter 0 or a two-byte state request on parameter 1, both written by `Send` under the poll
 * lock. Reports on parameter 2 are checked on the syscall thread and emitted as
 * `PlaybackStateSignal`, and `PlaybackStateSlot` updates the slot and state. `CreateAssignments`
 * queues the three links these messages travel over.
 */
#include "Quendle/Drivers/PlaybackNetObject.h"

#include "ZUNet/Core/PollLocker.h"
#include "ZUNet/Core/Syscall.h"
#include "ZUNet/Core/Trace.h"

#include <cstring>
#include <iterator>

cQuendlePlaybackNetObject::cQuendlePlaybackNetObject(
    QObject* parent, const char* name, UWORD track, ePlaybackChannel channel, const cBuiltUnderPollLock& lock)
    : cZUNetDriverBase(parent, name, 3, lock)
    , mTrack(track)
    , mChannel(channel)
{
    // Reports come from the syscall thread; the state is only touched on this object's thread.
    connect(this, &cQuendlePlaybackNetObject::PlaybackStateSignal, this, &cQuendlePlaybackNetObject::PlaybackStateSlot);
}

cQuendlePlaybackNetObject::~cQuendlePlaybackNetObject()
{
    Unregister();
}

bool cQuendlePlaybackNetObject::CreateAssignments(
    const std::list<std::pair<std::string, UWORD>>& namesAndParameters, tLinkCallback onFailure)
{
    // A track of 0 queues no links and still reports success.
    if (mTrack == 0)
        return true;
    if (namesAndParameters.size() < 3) {
        ZU_ERR("Playback object %s: %d objects to link to, 3 needed", GetName(), int(namesAndParameters.size()));
        if (onFailure) {
            sParameterLinkingCommand command;
            (void)command.SetSourcePath(GetName());
            // The failure report names this object and its parameter 0 as source, and nothing is
            // queued.
            command.mSourceParam = PARAMETER_BASE;
            onFailure(&command);
        }
        return false;
    }
    // The first three pairs, in list order, are start, request and reports; any further pairs are
    // ignored.
    auto pair = namesAndParameters.begin();
    const auto& start = *pair++;
    const auto& request = *pair++;
    const auto& reports = *pair;

    auto queue = [&](const char* source, UWORD sourceParam, const char* destination, UWORD destParam, bool sync) {
        sParameterLinkingCommand command
            = sParameterLinkingCommand::Make(source, sourceParam, destination, destParam, sync);
        command.mCompletionCallback = onFailure;
        gSystemBuilder->AddLinkCommandToList(command, false);
    };
    // The poll lock is held while the builder is checked and all three commands are queued.
    cPollLocker locker;
    if (!gSystemBuilder) {
        ZU_ERR("No system builder, %s not linked", GetName());
        return false;
    }
    queue(GetName(), PARAMETER_BASE, start.first.c_str(), start.second, false);
    queue(GetName(), PARAMETER_BASE + 1, request.first.c_str(), request.second, false);
    // Unlike the first two links, this one runs from the unit's report parameter to this object's
    // parameter 2 and is made with `sync` true.
    queue(reports.first.c_str(), reports.second, GetName(), PARAMETER_BASE + 2, true);
    return true;
}

void cQuendlePlaybackNetObject::Clicked(bool longPress)
{
    switch (mState) {
    case PLAYBACK_STATE_STOPPED:
        StartPlaying();
        break;
    case PLAYBACK_STATE_PAUSED:
        RequestStateChange(longPress ? PLAYBACK_STATE_STOPPED : PLAYBACK_STATE_PLAYING);
        break;
    case PLAYBACK_STATE_PLAYING:
        RequestStateChange(longPress ? PLAYBACK_STATE_STOPPED : PLAYBACK_STATE_PAUSED);
        break;
    default:
        break;
    }
}

void cQuendlePlaybackNetObject::StartPlaying()
{
    // Channel, then the track high byte first: track 0x0102 on the right channel gives {1, 1, 2}.
    const UBYTE data[START_LENGTH] = { UBYTE(mChannel), UBYTE(mTrack >> 8), UBYTE(mTrack) };
    Send(PARAMETER_BASE, data, START_LENGTH);
}

void cQuendlePlaybackNetObject::RequestStateChange(ePlaybackState requested)
{
    // Before any report has been adopted, or after a stop released the slot, the request is
    // dropped without a message.
    if (mSlot < 0)
        return;
    const UBYTE data[REQUEST_LENGTH] = { UBYTE(mSlot), UBYTE(requested) };
    Send(PARAMETER_BASE + 1, data, REQUEST_LENGTH);
}

void cQuendlePlaybackNetObject::Send(UWORD method, const UBYTE* data, int length)
{
    cPollLocker locker;
    // `mOutgoing` is reused for every send, so its length is set and filled only while the poll
    // lock is held.
    mOutgoing.SetLength(UWORD(length));
    std::memcpy(mOutgoing.mDataBuffer, data, std::size_t(length));
    mOutgoing.SetAddress(ZUNET_NO_CONNECTION, ZUNET_NO_HANDLE, GetHandle(), method);
    InformOtherObjects(mOutgoing);
}

void cQuendlePlaybackNetObject::EntrypointMessage(cZUNetMessage& message)
{
    if (message.mMethod != PARAMETER_BASE + 2) {
        cNetObject::EntrypointMessage(message);
        return;
    }
    if (!ZU_CHECK_LENGTH(message, REPORT_LENGTH))
        return;
    // Byte 0 slot, bytes 1–2 track, byte 3 channel, byte 4 state: five bytes in all.
    const int slot = message.GetDataBufferUBYTE(0);
    const int track = message.GetDataBufferUWORD(1);
    const int channel = message.GetDataBufferUBYTE(3);
    const int state = message.GetDataBufferUBYTE(4);
    // A state the protocol does not have would hold the slot for good and leave the button dead.
    if (state > PLAYBACK_STATE_STOPPED) {
        ZU_ERR("Playback object %s: state %d of slot %d ignored", GetName(), state, slot);
        return;
    }
    Q_EMIT PlaybackStateSignal(slot, track, channel, state);
}

void cQuendlePlaybackNetObject::PlaybackStateSlot(int slot, int track, int channel, int state)
{
    // With no slot held, the first report for this track and channel is adopted. Once a slot is
    // held, only that slot's reports count, even if another slot plays the same track. For
    // example, mSlot -1 and a report of slot 4 playing gives mSlot 4; a later report of slot 4
    // stopped sets it back to -1.
    const bool following = mSlot >= 0 && slot == mSlot;
    const bool adopting = mSlot < 0 && track == mTrack && channel == mChannel;
    if (!following && !adopting)
        return;
    // The slot is public, so a state outside 0–2 from any caller is dropped here as well.
    if (state < PLAYBACK_STATE_PLAYING || state > PLAYBACK_STATE_STOPPED)
        return;
    // A stop releases the slot, so the next matching report can be adopted again.
    mSlot = state == PLAYBACK_STATE_STOPPED ? -1 : slot;
    mState = state;
    Q_EMIT PlaybackStateChanged();
}
