.pragma library

// What the failure page says under a failure's own reason: why it happened in the user's words, and
// what to do. The reasons themselves stay as the application gives them.

// Digits and points only: meant as an address, not as a unit's name.
function looksLikeAddress(text) {
    return /^[\d.]+$/.test(String(text));
}

var addressRule = "An address is four numbers from 0 to 255 joined by points, such as 192.168.1.20.";

// `name`: the unit's name or address as the user chose it; `reason`: the unit's failure reason;
// `cause`: why nothing answered when the reason is empty ("refused", "unreachable", "timed out" or
// empty when not known).
function connectionHint(name, reason, cause) {
    var failure = connectionFailure(name, reason, cause);
    if (failure === "")
        return "";
    if (reason === "Version mismatch" || reason === "Incorrect password")
        return failure;
    if (reason !== "")
        return failure + (reason === "Could not resolve unit name" && !looksLikeAddress(name) ? "" : " " + addressRule);
    if (cause === "refused")
        return failure + " Check the address, or wait until the unit has finished starting.";
    return failure + " Check the address, and that the unit is switched on and on this network.";
}

// The first sentence of `connectionHint`: what went wrong, without what to do about it.
function connectionFailure(name, reason, cause) {
    var shown = String(name);
    if (reason === "Invalid IP address" || (reason === "Could not resolve unit name" && looksLikeAddress(shown)))
        return "\"" + shown + "\" is not a valid address.";
    if (reason === "Could not resolve unit name")
        return "No unit called \"" + shown + "\" was found on this network.";
    if (reason === "Version mismatch")
        return "The unit needs a newer version of this app.";
    if (reason === "Incorrect password")
        return "Sign-in failed: the unit refused this user name and password.";
    if (reason !== "")
        return "";
    var at = shown !== "" ? " at " + shown : "";
    if (cause === "refused")
        return "The connection was refused" + at + ": a device answers there, but no unit accepts connections.";
    if (cause === "unreachable")
        return "No unit answers" + at + ": that address cannot be reached from this computer.";
    if (cause === "timed out")
        return "No unit answers" + at + ": the connection was not answered in time.";
    return "No unit answers" + at + ": the connection was refused or not answered.";
}

function downloadHint(reason) {
    if (reason === "Username or password incorrect")
        return "Sign-in failed: the unit refused this user name and password. Check both and try again.";
    if (reason === "Unit does not have a stored configuration")
        return "The unit holds no layout yet: store one on it with the layout editor.";
    if (reason === "This version of the application is too old to connect to the unit")
        return "Install a newer version of this app.";
    return "";
}
