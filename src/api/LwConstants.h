#pragma once

// Outcome codes kept in a lock system's status block. 2 is never used; 6 is only ever the
// result of a wait, never stored.
enum : int {
    LW_STATE_OK = 0,
    LW_STATE_ERROR = 1,
    LW_STATE_WRONG_LOGIN = 3,
    LW_STATE_PASSWORD_REJECTED = 4,
    LW_STATE_SESSION_LOST = 5,
    LW_STATE_TIMEOUT = 6,
    LW_STATE_UPDATE_NEEDED = 7,
    LW_STATE_NO_PERMISSION = 8,
    LW_STATE_DUAL_CONTROL = 9,
    // The box presented a certificate that neither verifies nor matches the stored pin.
    LW_STATE_CERT_UNTRUSTED = 10,
};

// Results of blocking operations beyond the box's own codes.
enum : int {
    // No valid answer: none came in time, or the reply carried no valid rc.
    LW_RC_NO_ANSWER = -1,
    // The request was replaced by another, refused (certificate), or given up at quit.
    LW_RC_ABANDONED = -2,
    // Another operation on the lock system holds it; nothing was sent.
    LW_RC_BUSY = -3,
};

// Kind of request in flight (0: none). The client's reply dispatch names every kind: a new one
// without a handler does not compile.
enum LwRequestKind : int {
    LW_API_HTTP_IDLE = 0,
    LW_API_HTTP_HARDWARECODE = 1,
    LW_API_HTTP_HARDWAREINFORMATION = 2,
    LW_API_HTTP_GETLOCKCONFIGURATION = 3,
    LW_API_HTTP_DB_QUERY = 4,
    LW_API_HTTP_DB_GETROWS = 5,
    LW_API_HTTP_LOGIN = 6,
    LW_API_HTTP_CHANGEPASSWORD = 7,
    LW_API_HTTP_CHECKSESSION = 8,
    LW_API_HTTP_DB_CHANGE = 9,
    LW_API_HTTP_DVSERIAL = 10,
    LW_API_HTTP_STATE_SHORT_ADMINSSION = 11,
    LW_API_HTTP_STATE_GET_LOCK_TIME = 12,
};

// Right ids of a lock user; right r of lock n is stored on the lock as r + 100 * (n - 1).
enum : int {
    LW_RIGHT_WEB_ADMIN = 1,
    LW_RIGHT_CODE = 2,
    LW_RIGHT_CHIP_CARD = 3,
    LW_RIGHT_TWO_OF_X = 5,
    LW_RIGHT_AUTH_ON_CLOSING = 6,
    LW_RIGHT_NO_TIME_DELAY = 7,
    LW_RIGHT_ONE_PERSON_OPENING = 8,
    LW_RIGHT_INTRUSION_ALARM = 9,
    LW_RIGHT_REMOTE_RELEASE = 10,
};

// Size of the controller's configuration record in bytes.
constexpr int LW_CONFIG_RECORD_SIZE = 484;
