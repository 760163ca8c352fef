<svg xmlns="http://www.w3.org/2000/svg" width="36" height="36" viewBox="0 0 36 36">
<polyline points="27.56,29.25 16.31,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="16.31,29.25 27.56,6.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="27.56,6.75 16.31,6.75" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="16.31,6.75 27.56,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="21.94,33.00 21.94,29.25" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="21.94,6.75 21.94,3.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="21.94,18.00 12.94,18.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="12.94,21.00 12.94,15.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="12.94,15.00 8.44,15.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="8.44,15.00 8.44,21.00" fill="none" stroke="#000000" stroke-width="1"/>
<polyline points="8.44,21.00 12.94,21.00" fill="none" stroke="#000000" stroke-width="1"/>
</svg>
